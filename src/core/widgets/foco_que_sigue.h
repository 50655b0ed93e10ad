#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QWidget>

// A part that is built again after an action keeps the keyboard where the user was: on the new
// control of the same name, or else on the first enabled button of the new part. Nothing moves
// when the keys were elsewhere.
class FocoQueSigue {
public:
    // Notes the control of `viejo` that has the keys, before `viejo` is replaced.
    explicit FocoQueSigue(const QWidget* viejo)
    {
        QWidget* foco = QApplication::focusWidget();
        if (viejo && foco && (foco == viejo || viejo->isAncestorOf(foco))) {
            _tenia = true;
            _nombre = foco->objectName();
        }
    }

    // Hands the keys to the same control in `nuevo`.
    void en(QWidget* nuevo) const
    {
        if (!_tenia || !nuevo)
            return;
        QWidget* destino = _nombre.isEmpty() ? nullptr : nuevo->findChild<QWidget*>(_nombre);
        if (!destino || !destino->isEnabled() || destino->isHidden()) {
            destino = nullptr;
            for (QAbstractButton* b : nuevo->findChildren<QAbstractButton*>())
                if (b->isEnabled() && !b->isHidden() && b->focusPolicy() != Qt::NoFocus) {
                    destino = b;
                    break;
                }
        }
        if (destino)
            destino->setFocus(Qt::OtherFocusReason);
    }

private:
    bool _tenia = false;
    QString _nombre;
};
