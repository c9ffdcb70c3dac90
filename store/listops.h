// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lists as a whole: reading them (the list tool, and the program's look ahead at the
// selected list), and the menu's create, rename and delete and an import, each written
// through one Transaction, so that a stop at any moment leaves the store as it was before
// or after (the list tool; the main menu deletes through DeleteList too). All of it works
// on the three files of the working directory.
#include "store/records.h"

#include <QList>
#include <QString>

namespace store::listops {

struct ListInfo {
    int position = 0;  // its place in the main menu, from 1
    int slot = 0;
    int pairs = 0;
    QString name;
};

// Read only. No VDLX.dat: no lists. No VDNX.dat: every list is empty. A count or a slot
// number that cannot be is a StoreError that names the file and the record.
QList<ListInfo> ReadLists();
// The pairs of the list in `slot`, in the list's order (read only).
QList<WordPairRecord> ReadListPairs(int slot);

struct NewList {
    QString name;
    QList<WordPairRecord> pairs;
};

// Adds the lists at the end of the menu, each in the smallest slot no list uses, with
// their pairs, in one transaction. Where there is no store yet, it holds these lists
// alone. Refuses (writing nothing) more lists than there is room for, a list of more
// than 99 pairs, a name or a native word that cannot be stored. Returns the slots.
QList<int> AddLists(const QList<NewList>& lists);
// Appends the pairs at the end of the list in `slot`, in one transaction.
void AppendPairs(int slot, const QList<WordPairRecord>& pairs);

// The main menu's create (its new list at the end, named `name`, header "nehe"), rename
// (the record at `position` keeps its slot) and delete (header "nada", the records behind
// move down, the deleted list's pair count becomes 0), with the same bytes in the files
// as the menu's own steps. Each refuses what the menu refuses and returns the new slot,
// or nothing.
int CreateList(const QString& name);
void RenameList(int position, const QString& name);
void DeleteList(int position);

}  // namespace store::listops
