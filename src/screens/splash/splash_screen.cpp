/*
 * Shows the brand and a progress ring while the session is being restored, then replaces itself
 * with the home or the login screen. Two paths lead to onSessionChange: the listener on the
 * session and a single check on a later turn of the event loop. _routed lets the first one that
 * can navigate go through and stops the other. Apart from that, updateBrand swaps the brand for
 * one of another size when the window calls for it.
 */
#include "screens/splash/splash_screen.h"

#include "app/navigator.h"
#include "core/breakpoints/breakpoints.h"
#include "core/theme/app_theme.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/company_title.h"
#include "core/widgets/ordavio_brand.h"
#include "providers/auth_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"

#include <QTimer>
#include <QVBoxLayout>

SplashScreen::SplashScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("splashScreen"));
    AppTheme::dark().applyTo(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(0);
    root->addStretch(1);
    _center = new QVBoxLayout;
    _center->setSpacing(0);
    root->addLayout(_center);
    // The gap and the ring go in first; updateBrand then inserts the brand at index 0, above both.
    _center->addSpacing(40);
    auto* progress = new CircularProgress(28, 2.5, QColor::fromRgba(AppColors::orange), this);
    progress->setObjectName(QStringLiteral("splashProgress"));
    _center->addWidget(progress, 0, Qt::AlignHCenter);
    root->addStretch(1);
    root->addWidget(new CompanyTitle(20, 11, true, this), 0, Qt::AlignHCenter);
    updateBrand();

    // Reacts to changes only; the restore starts on the next turn of the event loop, so its end
    // is always a change seen here.
    _subscription = container.listen(authControllerProvider, this, [this] { onSessionChange(); });
    // A session that has already settled (read earlier by someone else) must not leave the
    // splash waiting for a change that will never come.
    QPointer<SplashScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->_container.read(authControllerProvider)->state().isLoading)
            self->onSessionChange();
    });
}

void SplashScreen::onSessionChange()
{
    const auto& state = _container.read(authControllerProvider)->state();
    if (state.isLoading || _routed)
        return;
    Navigator* nav = Navigator::of(this);
    // Leaving before _routed is set lets a later change of the session try again.
    if (!nav)
        return;
    // Marked before replace, so a second call arriving during the navigation finds the work done.
    _routed = true;
    _subscription.close();
    if (usuarioDe(state))
        nav->replace(new HomeScreen(_container));
    else
        nav->replace(new LoginScreen(_container));
}

void SplashScreen::updateBrand()
{
    const qreal size = esEscritorio(this) ? 112 : 88;
    // Resize events come in bursts; the brand is rebuilt just when its size moves between 88 and
    // 112.
    if (_marca && _marca->brandSize() == size)
        return;
    if (_marca) {
        _center->removeWidget(_marca);
        // Deletion waits for the event loop, since this can run inside a resize or show event.
        _marca->deleteLater();
    }
    _marca = new OrdavioBrand(size, this);
    _marca->setObjectName(QStringLiteral("splashMarca"));
    _center->insertWidget(0, _marca);
}

void SplashScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateBrand();
}

// The constructor chose a size before the widget was on screen, so the choice is checked again
// here.
void SplashScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    updateBrand();
}
