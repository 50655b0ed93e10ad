/*
 * Asks for a reason in a dialog and, once one is given, runs the caller's cancellation through the
 * screen's AccionOcupada. The coroutine waits twice, first for the answer and then for the action.
 * The window, the dialog or the busy flag may be destroyed during the first wait, so the dialog
 * and the flag are held in QPointers and tested afterwards. The outcome travels back in a shared
 * bool instead of through those objects.
 */
#include "core/widgets/anular_con_motivo.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/app_text_field.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class MotivoDialog : public QDialog {
public:
    MotivoDialog(const QString& titulo, QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(titulo);
        setMinimumWidth(420);
        auto* columna = new QVBoxLayout(this);
        columna->setContentsMargins(24, 20, 24, 16);
        columna->setSpacing(16);
        auto* encabezado = new QLabel(titulo, this);
        encabezado->setFont(AppTheme::font(19, QFont::Bold));
        encabezado->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::navy).name()));
        columna->addWidget(encabezado);
        _motivo = new AppTextField({.label = QStringLiteral("Motivo"), .onSubmitted = [this](const QString&) { accept(); }}, this);
        _motivo->setObjectName(QStringLiteral("motivoField"));
        columna->addWidget(_motivo);
        auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* confirmar = new QPushButton(QStringLiteral("Anular"), this);
    confirmar->setObjectName(QStringLiteral("anularButton"));
    confirmar->setProperty("variant", QStringLiteral("filled"));
    confirmar->setMinimumWidth(120);
    for (QPushButton* b : {cancelar, confirmar}) {
        // In a QDialog push buttons are auto-default, and Enter would then click one of them as
        // well. With that off, Enter in the field acts only through its onSubmitted.
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    columna->addSpacing(4);
    columna->addLayout(acciones);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmar, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Trimmed, so a reason made of spaces counts as empty and cancels nothing.
    QString motivo() const { return _motivo->text().trimmed(); }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // The zero timer puts the focus off until the event loop runs again, after the show has
        // been handled. The field is the timer's context, so the call is dropped if the field is
        // destroyed first.
        QTimer::singleShot(0, _motivo, [campo = _motivo] { campo->lineEdit()->setFocus(); });
    }

private:
    AppTextField* _motivo;
};

} // namespace

QCoro::Task<bool> anularConMotivo(QWidget* pantalla, AccionOcupada* ocupada, QString titulo, QString nombreDialogo,
                                  std::function<QCoro::Task<void>(QString motivo)> anular)
{
    QPointer<AccionOcupada> flag(ocupada);
    QPointer<MotivoDialog> dialogo = new MotivoDialog(titulo, pantalla->window());
    dialogo->setObjectName(nombreDialogo);
    auto pregunta = ocupada->preguntar(dialogo);
    const int resultado = co_await std::move(pregunta);
    // A dialog destroyed during the wait gives an empty reason, the same result as a rejected one.
    const QString motivo = dialogo && resultado == QDialog::Accepted ? dialogo->motivo() : QString();
    // The dialog is a child of the window and would otherwise stay there until the window goes.
    // Deleting a null pointer does nothing.
    delete dialogo.data();
    if (!flag || motivo.isEmpty())
        co_return false;
    // Becomes true only after `anular` has finished without throwing; an exception skips the
    // assignment and leaves false.
    auto hecho = std::make_shared<bool>(false);
    auto accion = [anular, motivo, hecho]() -> QCoro::Task<void> {
        auto pedido = anular(motivo);
        co_await std::move(pedido);
        *hecho = true;
    };
    auto ejecucion = flag->ejecutar(accion, QStringLiteral("No se pudo anular: "));
    co_await std::move(ejecucion);
    co_return *hecho;
}
