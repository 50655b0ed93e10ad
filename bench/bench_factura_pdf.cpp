// The invoice document of a 30-line sale, as an A4 PDF and as a roll ticket, against what Qt
// alone needs to write one page with the same two fonts. Prints the median of each.

#include "bench_support.h"

#include "screens/ventas/factura_pdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Each round writes all three documents once, so every median below rests on 30 samples.
constexpr int kVueltas = 30;

// Builds the sale as the JSON that VentaModel::fromJson reads, with amounts as whole numbers and
// the VAT rate as text.
Json venta()
{
    Json items = Json::array();
    for (int i = 1; i <= 30; ++i)
        items.push_back(Json{{"id", "it-" + std::to_string(i)},
                             {"articulo", {{"descripcion", "Artículo de almacén número " + std::to_string(i)}, {"alicuota_iva", i % 3 ? "21" : "10.5"}}},
                             {"cantidad", i % 4 + 1},
                             {"precio_unitario", 12345 * i},
                             {"subtotal", 12345 * i * (i % 4 + 1)}});
    return Json{{"id", "ven-1"}, {"numero", 1}, {"total", 1000000}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "F"},
                {"descuento", 5000}, {"cliente", {{"nombre", "Bar La Esquina"}}}, {"items", items}};
}

Json comprobante()
{
    // The amounts have to agree when edited: net 826446 plus VAT 173554 is the total 1000000, the
    // two bases (700000 + 126446) add up to the net, and their VAT amounts (147000 + 26554) to the
    // VAT.
    return Json{{"id", "c"}, {"estado", "autorizado"}, {"letra", "A"}, {"tipo", 1}, {"punto_venta", 3}, {"importe_total", 1000000},
                {"importe_neto", 826446}, {"importe_iva", 173554}, {"doc_tipo", 80}, {"doc_nro", "30712223339"},
                {"condicion_iva_receptor", 1}, {"numero_completo", "0003-00000012"}, {"fecha", "2026-03-05"}, {"cae", "74123456789012"},
                {"cae_vence", "2026-03-15"},
                {"qr_url", "https://www.arca.gob.ar/fe/qr/?p=eyJ2ZXIiOjEsImZlY2hhIjoiMjAyNi0wMy0wNSIsImN1aXQiOjMwNzEyMzQ1Njc5LCJwdG9WdGEiOjMsInRpcG9DbXAiOjEsIm5yb0NtcCI6MTIsImltcG9ydGUiOjEwMDAwLCJtb25lZGEiOiJQRVMiLCJjdHoiOjEsInRpcG9Eb2NSZWMiOjgwLCJucm9Eb2NSZWMiOjMwNzEyMjIzMzM5LCJ0aXBvQ29kQXV0IjoiRSIsImNvZEF1dCI6NzQxMjM0NTY3ODkwMTJ9"},
                {"iva_detalle", Json::array({Json{{"alicuota", 21}, {"base", 700000}, {"importe", 147000}},
                                             Json{{"alicuota", 10.5}, {"base", 126446}, {"importe", 26554}}})}};
}

// One A4 page with a line in each font: the floor any document of ours stands on.
QByteArray paginaVacia()
{
    // Writing to memory keeps the disk out of the timing.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // 720 dots per inch with the painter scaled by 10 leaves 72 units per inch, so coordinates are
    // in points: (32, 40) lands on device dot (320, 400).
    writer.setResolution(720);
    const documento::Lienzo lienzo(&writer);
    QPainter p(&writer);
    p.scale(10, 10);
    p.setFont(lienzo.fuente(10, false));
    p.drawText(QPointF(32, 40), QStringLiteral("Factura"));
    p.setFont(lienzo.fuente(10, true));
    p.drawText(QPointF(32, 60), QStringLiteral("Factura"));
    // Ending the painter is what completes the PDF. It must come before the buffer is read, since
    // the painter's destructor would run only after the return value was taken.
    p.end();
    return buffer.data();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is constructed, because that is when Qt loads its
    // platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The fonts live in the library's resources, which a static link drops unless referenced.
    Q_INIT_RESOURCE(assets);
    // The models are parsed once, ahead of the loop, so the figures cover producing the document
    // and not reading JSON.
    const ComprobanteArcaModel c = ComprobanteArcaModel::fromJson(comprobante());
    const ArcaEstado emisor = ArcaEstado::fromJson(Json{{"activo", true}, {"razon_social", "Almacén La Esquina SRL"}, {"cuit", "30-71234567-9"},
                                                        {"condicion_iva", "responsable_inscripto"}, {"domicilio", "Av. Corrientes 1234"}});
    const VentaModel v = VentaModel::fromJson(venta());

    Median a4, ticket, vacia;
    qsizetype bytesA4 = 0, bytesTicket = 0;
    // The three take turns within each round, so a slow spell of the machine falls on all of them
    // rather than on one.
    for (int i = 0; i < kVueltas; ++i) {
        vacia.add(seconds([&] { benchmark::DoNotOptimize(paginaVacia()); }));
        a4.add(seconds([&] { bytesA4 = facturaPdf(c, emisor, v).size(); }));
        // The extra true asks for the roll ticket instead of A4. The byte count kept is that of
        // the last round.
        ticket.add(seconds([&] { bytesTicket = facturaPdf(c, emisor, v, true).size(); }));
    }
    std::printf("%-28s %10s %10s\n", "document (30 lines)", "median", "bytes");
    // The medians are in seconds, hence the factor: 0.004 prints as 4.00 ms.
    std::printf("%-28s %7.2f ms %10s\n", "empty page, same fonts", vacia.value() * 1000, "");
    std::printf("%-28s %7.2f ms %10lld\n", "invoice A4", a4.value() * 1000, qlonglong(bytesA4));
    std::printf("%-28s %7.2f ms %10lld\n", "invoice ticket 80 mm", ticket.value() * 1000, qlonglong(bytesTicket));
    std::printf("aim: well under 50 ms per document\n");
    return 0;
}
