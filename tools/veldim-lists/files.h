// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tool's own file work: standard input read to its end, an export written whole or not
// at all, the store's own files kept from being an export's target, and the directory of
// the lists VELDIM's menu entry uses.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tool {

// A failure with the message the user sees (one line).
struct FileError {
    QString message;
};

// Standard input to its end, read in pieces as a pipe or a terminal delivers them; more
// than `maxBytes` is a FileError.
QByteArray readStandardInput(qint64 maxBytes);

// Writes `bytes` as the file at `path` (`shown` in messages): built under a temporary name
// beside it, made durable, then renamed into place, so that a failure (a full disk) leaves
// the old file as it was. A symbolic link is followed to the file it names. A pipe or a
// device is written into as it is.
void writeWholeFile(const QString& path, const QString& shown, const QByteArray& bytes);

// The name of the store's file in `storeDirectory` that writing `path` would change (by
// the identity of the directory and the file, through links), or empty. `names`: the
// store's data files, journal, switch file and temporaries.
QString storeFileAt(const QString& path, const QString& storeDirectory, const QStringList& names);

// The directory VELDIM's menu entry keeps the lists in: $VELDIM_DATA_DIR, else
// $XDG_DATA_HOME/veldim, else ~/.local/share/veldim (as veldim-launch chooses it).
QString dataDirectory();
// True when `directory` holds a store (a data file, or a change of one in progress).
bool holdsStore(const QString& directory);
// The pre-entered lists installed beside the program (empty when there are none).
QString starterDirectory();
// Copies the pre-entered lists into `directory`, which holds no data file: under other
// names first, then renamed, VDLX.dat last, as veldim-launch does. A FileError when a
// copy fails (the directory is then left without data files).
void seedStore(const QString& directory, const QString& starter);

}  // namespace tool
