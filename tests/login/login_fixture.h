#pragma once

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"

#include "support/await.h"
#include "support/recording_url_opener.h"
#include "ui/ui_sesion.h"

#include <QLineEdit>
#include <QTest>

// The real session layers (UiSesion), a listener on a free port and the main window with an
// empty route stack.
struct LoginFixture : UiSesion {
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<DeepLinkService> listener = std::make_shared<DeepLinkService>(0);
    std::unique_ptr<MainApp> app;

    LoginFixture()
    {
        container.overrideWithValue(urlOpenerProvider, std::shared_ptr<UrlOpener>(opener));
        container.overrideWithValue(deepLinkServiceProvider, listener);
        app = std::make_unique<MainApp>(container);
        app->resize(1280, 800);
        app->show();
    }
    ~LoginFixture()
    {
        app.reset();
        // Routes removed from the stack are deleted on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Navigator* nav() { return app->navigator(); }

    template <class W>
    W* find(const QString& name)
    {
        return app->findChild<W*>(name);
    }
    // The top route's child of that name (a route below may have one of the same name).
    template <class W>
    W* top(const QString& name)
    {
        return nav()->top() ? nav()->top()->findChild<W*>(name) : nullptr;
    }
    void type(AppTextField* field, const QString& text)
    {
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
    template <class S>
    bool onTop()
    {
        return qobject_cast<S*>(nav()->top()) != nullptr;
    }

    static Json usuario(const QString& id = QStringLiteral("u1"))
    {
        return Json{{"id", id.toStdString()},
                    {"name", "Ana Pérez"},
                    {"email", "ana@ejemplo.com"},
                    {"roles", Json::array({Json{{"slug", "admin_comercio"}, {"name", "Administrador"}}})},
                    {"permissions", Json::array()},
                    {"tenant", Json{{"nombre_comercio", "Almacén La Esquina"}}}};
    }
    static Json eleccion()
    {
        return Json{{"requires_tenant_selection", true},
                    {"tenants", Json::array({Json{{"id", "t1"}, {"nombre_comercio", "Almacén La Esquina"}},
                                             Json{{"id", "t2"}, {"nombre_comercio", "Kiosco El Sol"}}})}};
    }
};
