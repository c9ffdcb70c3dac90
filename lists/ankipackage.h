// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Anki's deck packages (.apkg, .colpkg): a zip archive holding an SQLite collection, in
// the legacy layout (collection.anki2 or .anki21, note types and decks as JSON in the col
// table) or the current one (collection.anki21b, zstd-compressed, note types, fields and
// decks in tables of their own).
#include "lists/formats.h"

namespace lists {

// Each deck that holds notes is a list, named by the last part of its name ("A::B" is
// "B"); each note a pair. A pair's "line" is the note's place in the collection (the
// notes in the order they were added), which the messages name.
ReadResult readAnkiPackage(const QByteArray& content, const ReadOptions& options);

// A legacy package (collection.anki2) that every Anki imports: one deck a list under the
// parent deck "VELDIM", the Basic note type, the native word on the front and the Russian
// one on the back. A note's GUID comes from its pair (and, for a pair that comes again,
// how often it came before), so that importing a later export updates the notes an
// earlier one made. Empty, with `error` set, when SQLite or libzip fails.
QByteArray writeAnkiPackage(const QList<ExportList>& lists, QString& error);

// The GUID of the `occurrence`-th (0: first) note of the pair.
QString ankiGuid(const QString& native, const QString& russian, int occurrence);

}  // namespace lists
