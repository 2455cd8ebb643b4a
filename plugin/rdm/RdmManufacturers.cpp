#include "rdm/RdmManufacturers.h"

#include <QHash>
#include <QList>

namespace qel::Rdm {

namespace detail {
// The list as tab-separated text ("id<TAB>name" per line, a heading line first), compiled
// in by the build.
extern const char* const kManufacturerList;
}  // namespace detail

namespace {

const QHash<int, QString>& Table() {
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        const QList<QByteArray> lines = QByteArray(detail::kManufacturerList).split('\n');
        for (const QByteArray& raw : lines) {
            const QByteArray line = raw.trimmed();
            const qsizetype tab = line.indexOf('\t');
            if (tab <= 0) continue;
            bool ok = false;
            const int id = line.left(tab).toInt(&ok, 0);
            if (!ok || id < 0 || id > 0xFFFF) continue;  // the heading
            t.insert(id, QString::fromUtf8(line.mid(tab + 1).trimmed()));
        }
        // The two IDs ESTA keeps for itself, whatever the list says.
        t.insert(0x0000, QStringLiteral("ESTA"));
        t.insert(0x1234, QStringLiteral("ESTA"));
        return t;
    }();
    return table;
}

}  // namespace

QString ManufacturerName(int id) {
    return Table().value(id, QStringLiteral("Un-known"));
}

int ManufacturerCount() {
    return static_cast<int>(Table().size());
}

}  // namespace qel::Rdm
