#include "app/main_app.h"

#include "app/navigator.h"
#include "app/snack_bar.h"

#include <QVBoxLayout>

MainApp::MainApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(new Navigator(this)), _snackBar(nullptr)
{
    setWindowTitle(QStringLiteral("Ordavio"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _snackBar = new SnackBar(this);
    resize(1280, 800);
}

void MainApp::addOverlay(QWidget* overlay)
{
    overlay->setParent(this);
    overlay->setGeometry(rect());
    _overlays.append(overlay);
    overlay->show();
    overlay->raise();
    _snackBar->raise();
}

void MainApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* o : _overlays)
        if (o)
            o->setGeometry(rect());
    _snackBar->place();
}
