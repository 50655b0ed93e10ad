#pragma once

#include "core/network/json.h"

#include <QList>
#include <QString>
#include <optional>

// One article at or below its minimum stock.
struct FaltanteModel {
    QString id;
    QString descripcion;
    std::optional<QString> marca;
    std::optional<QString> rubro;
    std::optional<QString> codigoBarras;
    qint64 stockActual = 0;
    qint64 stockMinimo = 0;
    // Units to reorder.
    qint64 faltan = 0;

    static FaltanteModel fromJson(const Json& j);

    bool operator==(const FaltanteModel&) const = default;
};

// The missing-stock report: the articles, and how many of them have none left.
struct FaltantesModel {
    QList<FaltanteModel> data;
    qint64 sinStock = 0;

    // Throws FormatoError when "data" is missing or a member has the wrong type.
    static FaltantesModel fromJson(const Json& j);

    // The report as a spreadsheet reads it: a byte-order mark, then one line per article (the
    // header first), cells separated by ";", every line ending with CR LF. Texts that a
    // spreadsheet would run as a formula start with an apostrophe.
    QString aCsv() const;

    bool operator==(const FaltantesModel&) const = default;
};
