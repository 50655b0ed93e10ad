// The yardstick of the start-up benchmark: a bare Qt Widgets window, built with the same compiler
// flags and Qt as the application, that says when it is shown.
#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget ventana;
    ventana.resize(1280, 800);
    ventana.show();
    std::fprintf(stderr, "ventana mostrada\n");
    return app.exec();
}
