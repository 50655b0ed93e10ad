#include "screens/home/home_top_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/company_title.h"
#include "models/user_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// A round badge with the user's initials.
class HomeTopBar::Avatar : public QWidget {
public:
    explicit Avatar(QWidget* parent) : QWidget(parent) { setFixedSize(36, 36); }
    void setName(const QString& name)
    {
        QString initials;
        for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            initials += part.at(0).toUpper();
            if (initials.size() == 2)
                break;
        }
        _initials = initials;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppColors::indigo));
        p.drawEllipse(rect());
        p.setPen(Qt::white);
        p.setFont(AppTheme::font(14, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, _initials);
    }

private:
    QString _initials;
};

HomeTopBar::HomeTopBar(const UserModel* user, std::function<void()> onSignOut, QWidget* parent)
    : QFrame(parent), _onSignOut(std::move(onSignOut))
{
    setObjectName(QStringLiteral("homeTopBar"));
    setFixedHeight(64);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(new CompanyTitle(32, 14, false, this));

    auto* negocio = new QVBoxLayout;
    negocio->setSpacing(0);
    _negocio = new QLabel(this);
    _negocio->setObjectName(QStringLiteral("homeTopBarNegocio"));
    _negocio->setFont(AppTheme::font(17, QFont::Bold));
    auto* producto = _producto = new QLabel(QStringLiteral("Ordavio"), this);
    producto->setFont(AppTheme::font(12));
    for (QLabel* l : {_negocio, producto})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    negocio->addStretch(1);
    negocio->addWidget(_negocio);
    negocio->addWidget(producto);
    negocio->addStretch(1);
    row->addLayout(negocio, 1);

    _usuario = new QWidget(this);
    auto* usuario = new QHBoxLayout(_usuario);
    usuario->setContentsMargins(0, 0, 0, 0);
    usuario->setSpacing(10);
    _avatar = new Avatar(_usuario);
    usuario->addWidget(_avatar);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    _nombre = new QLabel(_usuario);
    _nombre->setObjectName(QStringLiteral("homeTopBarNombre"));
    _nombre->setFont(AppTheme::font(14, QFont::Bold));
    _rol = new QLabel(_usuario);
    _rol->setObjectName(QStringLiteral("homeTopBarRol"));
    _rol->setFont(AppTheme::font(12));
    textos->addStretch(1);
    textos->addWidget(_nombre);
    textos->addWidget(_rol);
    textos->addStretch(1);
    usuario->addLayout(textos);
    row->addWidget(_usuario);

    _salir = new QToolButton(this);
    _salir->setObjectName(QStringLiteral("cerrarSesionButton"));
    _salir->setToolTip(QStringLiteral("Cerrar sesión"));
    _salir->setAccessibleName(QStringLiteral("Cerrar sesión"));
    _salir->setIcon(materialIcon(QStringLiteral("logout"), 22, QColor::fromRgba(AppColors::lavender)));
    _salir->setIconSize(QSize(22, 22));
    _salir->setFixedSize(40, 40);
    _salir->setCursor(Qt::PointingHandCursor);
    connect(_salir, &QToolButton::clicked, this, [this] {
        if (_onSignOut)
            _onSignOut();
    });
    row->addWidget(_salir);

    producto->setProperty("secondary", true);
    _rol->setProperty("secondary", true);
    setUser(user);
}

void HomeTopBar::setUser(const UserModel* user)
{
    const bool conNegocio = user && user->nombreComercio && !user->nombreComercio->isEmpty();
    _negocio->setText(conNegocio ? *user->nombreComercio : QStringLiteral("Ordavio"));
    _producto->setVisible(conNegocio);
    _usuario->setVisible(user != nullptr);
    _salir->setVisible(user != nullptr);
    if (!user)
        return;
    _nombre->setText(user->name);
    _rol->setText(user->displayRole());
    _rol->setVisible(!user->displayRole().isEmpty());
    _avatar->setName(user->name);
}
