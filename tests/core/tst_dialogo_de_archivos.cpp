// The desktop's open and save dialogs, as Qt shows them: they open in the user's Documents
// folder, or in home where there is none, never in the folder the program was started from.
#include "core/archivos/dialogo_de_archivos.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// What the dialog showed when it opened: its folder and the file it proposed; then it is cancelled.
struct Visto {
    QString carpeta;
    QStringList elegidos;
};

Visto alAbrirse(const std::function<std::optional<QString>()>& abrir)
{
    Visto visto;
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                visto = {d->directory().canonicalPath(), d->selectedFiles()};
                d->reject();
            }
    });
    sondeo.start(10);
    const std::optional<QString> ruta = abrir();
    if (ruta)
        qWarning() << "el diálogo cancelado devolvió" << *ruta;
    return visto;
}
} // namespace

class TstDialogoDeArchivos : public QObject {
    Q_OBJECT

    QTemporaryDir casa;
    QByteArray casaAntes;

private slots:
    void initTestCase()
    {
        QVERIFY(casa.isValid());
        casaAntes = qgetenv("HOME");
        // The user's folders as the desktop names them by default, under a home of our own.
        qputenv("HOME", QFile::encodeName(casa.path()));
        qunsetenv("XDG_CONFIG_HOME");
        // Started from elsewhere: a dialog falling back to the working directory would show it.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
    }
    void cleanupTestCase() { qputenv("HOME", casaAntes); }

    void carpetaAlAbrir_data()
    {
        QTest::addColumn<bool>("guardar");
        QTest::addColumn<bool>("conDocumentos");
        QTest::newRow("abrir, con Documentos") << false << true;
        QTest::newRow("abrir, sin Documentos") << false << false;
        QTest::newRow("guardar, con Documentos") << true << true;
        QTest::newRow("guardar, sin Documentos") << true << false;
    }
    void carpetaAlAbrir()
    {
        QFETCH(bool, guardar);
        QFETCH(bool, conDocumentos);
        QDir(casa.path()).removeRecursively();
        QVERIFY(QDir().mkpath(casa.path()));
        if (conDocumentos)
            QVERIFY(QDir(casa.path()).mkdir(u"Documents"_s));
        const QString esperada = QDir(conDocumentos ? casa.filePath(u"Documents"_s) : casa.path()).canonicalPath();

        QtDialogoDeArchivos dialogos;
        const Visto visto = alAbrirse([&] {
            return guardar ? dialogos.elegirDestino(nullptr, u"Exportar a CSV"_s, u"articulos.csv"_s)
                           : dialogos.elegirArchivo(nullptr, u"Importar desde CSV"_s, u"csv"_s);
        });
        QCOMPARE(visto.carpeta, esperada);
        if (guardar) {
            QCOMPARE(visto.elegidos.size(), 1);
            QCOMPARE(QFileInfo(visto.elegidos.first()).fileName(), u"articulos.csv"_s);
        }
    }
};

QTEST_MAIN(TstDialogoDeArchivos)
#include "tst_dialogo_de_archivos.moc"
