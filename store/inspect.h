// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only look at the three files of the working directory: every damage found, with
// the file, the record and what is wrong. Writes nothing, completes nothing and leaves the
// damage latch as it was.
#include <QList>
#include <QString>

namespace store {

struct Finding {
    QString file;        // VDLX.dat, VDNX.dat, VDBU.dat, or a waiting journal or switch file
    qint64 record = -1;  // -1: the file as a whole
    QString what;
    // False for damage in an index block that no list of VDLX.dat uses (and in the pair
    // records only such a block refers to): the lists in use do not meet it.
    bool inUse = true;
};

QList<Finding> InspectStore();

}  // namespace store
