// The yardstick of the start-up benchmark: a bare Qt Widgets window, built with the same compiler
// flags and Qt as the application, that says when it is shown. Built with VENTANA_CON_TEXTO it
// also shows one line of text, which makes Qt load the system's font configuration.
#include <QApplication>
#include <QWidget>
#ifdef VENTANA_CON_TEXTO
#include <QLabel>
#endif

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget ventana;
    ventana.resize(1280, 800);
#ifdef VENTANA_CON_TEXTO
    auto* texto = new QLabel(QStringLiteral("Ordavio"), &ventana);
    texto->move(24, 24);
#endif
    ventana.show();
    std::fprintf(stderr, "ventana mostrada\n");
    return app.exec();
}
