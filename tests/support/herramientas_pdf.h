#pragma once

// A produced PDF read back with poppler's command-line tools (programs no one here wrote): its
// words, its page sizes and its pages as pictures.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PdfLeido {
public:
    explicit PdfLeido(const QByteArray& bytes)
    {
        QFile archivo(ruta());
        _escrito = archivo.open(QIODevice::WriteOnly) && archivo.write(bytes) == bytes.size();
    }
    bool escrito() const { return _escrito; }

    // The text of one page (1-based) or of all pages (0), laid out as on the page.
    QString texto(int pagina = 0) const
    {
        QStringList args{QStringLiteral("-layout")};
        if (pagina > 0)
            args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
        args << ruta() << QStringLiteral("-");
        return QString::fromUtf8(correr(QStringLiteral("pdftotext"), args));
    }

    int paginas() const { return info(QStringLiteral("Pages")).toInt(); }

    // The size of the first page, in points.
    QSizeF tamano() const
    {
        static const QRegularExpression forma(QStringLiteral("([0-9.]+) x ([0-9.]+) pts"));
        const auto m = forma.match(info(QStringLiteral("Page size")));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }

    // One page rendered at `dpi`.
    QImage pagina(int numero, int dpi = 150) const
    {
        const QString base = _dir.filePath(QStringLiteral("pagina"));
        correr(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-f"),
                                            QString::number(numero), QStringLiteral("-l"), QString::number(numero),
                                            QStringLiteral("-singlefile"), ruta(), base});
        return QImage(base + QStringLiteral(".png"));
    }

    QString ruta() const { return _dir.filePath(QStringLiteral("documento.pdf")); }

private:
    QString info(const QString& clave) const
    {
        const QString salida = QString::fromUtf8(correr(QStringLiteral("pdfinfo"), {ruta()}));
        for (const QString& linea : salida.split(QLatin1Char('\n')))
            if (linea.startsWith(clave + QLatin1Char(':')))
                return linea.mid(clave.size() + 1).trimmed();
        return {};
    }
    static QByteArray correr(const QString& programa, const QStringList& args)
    {
        QProcess p;
        p.start(programa, args);
        if (!p.waitForFinished(30000)) {
            qWarning("%s no terminó o no está instalado", qPrintable(programa));
            return {};
        }
        return p.readAllStandardOutput();
    }

    QTemporaryDir _dir;
    bool _escrito = false;
};
