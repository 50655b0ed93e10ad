#pragma once

// The application of a benchmark that shows screens: the offscreen platform unless the
// environment picks another, with the application's assets and theme.

#include "core/theme/app_theme.h"

#include <QApplication>

namespace detalle {
// A base of AplicacionOffscreen, so that the platform is chosen before QApplication starts.
struct PlataformaOffscreen {
    PlataformaOffscreen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};
} // namespace detalle

class AplicacionOffscreen : private detalle::PlataformaOffscreen, public QApplication {
public:
    AplicacionOffscreen(int& argc, char** argv) : QApplication(argc, argv)
    {
        // The fonts and icons live in the library's resources, which a static link drops unless referenced.
        Q_INIT_RESOURCE(assets);
        AppTheme::light().apply(*this);
    }
};
