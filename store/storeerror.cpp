#include "store/storeerror.h"

namespace store {

StoreError recordError(const QString& fileName, qint64 recordNo, const QString& what) {
    return StoreError(QStringLiteral("%1, record %2: %3").arg(fileName).arg(recordNo).arg(what));
}

StoreError damagedRecord(const QString& fileName, qint64 recordNo, const QString& what) {
    return recordError(fileName, recordNo,
                       what + QStringLiteral(" The file is damaged; if you have a backup of "
                                             "VDBU.dat, VDLX.dat and VDNX.dat, restore them."));
}

}  // namespace store
