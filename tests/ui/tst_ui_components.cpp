/*
 * Builds the shared widgets one at a time in small host windows and checks what a user would
 * notice: size, colour, text, focus and the effect of a click or key. Two helpers do the
 * measuring, one looking for painted pixels and one counting wrapped lines. The light theme is
 * applied to the whole application once, before the tests, and a test that needs the dark one
 * applies it to its own widget. Widgets are shown and waited for where layout, focus or animation
 * matter, and changes that arrive through the event loop are polled. The last test covers the row
 * model behind lists and checks that replaced rows are really released.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/company_title.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/lottie_animation.h"
#include "core/widgets/ordavio_brand.h"
#include "core/widgets/primary_button.h"
#include "screens/register/widgets/condicion_iva_dropdown.h"
#include "support/desplegable_abierto.h"
#include "support/rueda.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QLabel>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// True at the first pixel that is not fully transparent, whatever its colour; an image without
// pixels gives false.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// Lays the text out independently of the widget under test, so the expected number of lines does
// not come from the code being checked.
int lineCount(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption opt;
    // Breaks between words where possible and inside a word only when it does not fit on a line by
    // itself.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    int n = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine(), because the next line begins where
        // this one turned out to end.
        line.setLineWidth(width);
        ++n;
    }
    layout.endLayout();
    return n;
}

} // namespace

class TstUiComponents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

    // `calls` is the number of actions expected per click. Only the row with an action and not
    // busy is enabled; lacking either condition gives 0.
    void primaryButton_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("calls");
        QTest::newRow("ready") << false << true << true << 1;
        QTest::newRow("busy with action") << true << true << false << 0;
        QTest::newRow("no action") << false << false << false << 0;
        QTest::newRow("busy without action") << true << false << false << 0;
    }

    void primaryButton()
    {
        QFETCH(bool, busy);
        QFETCH(bool, withAction);
        QFETCH(bool, enabled);
        QFETCH(int, calls);
        int pressed = 0;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* button = new PrimaryButton(QStringLiteral("Ingresar"),
                                         withAction ? std::function<void()>([&] { ++pressed; }) : nullptr, busy, &host);
        layout->addWidget(button);
        host.resize(320, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(button->height(), 48);
        // The button takes the whole width that the layout's margins leave.
        QCOMPARE(button->width(), 320 - layout->contentsMargins().left() - layout->contentsMargins().right());
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->busy(), busy);
        QTest::mouseClick(button, Qt::LeftButton);
        // One click through the mouse events and one through the method, hence `calls * 2`: 2 for
        // the ready button and 0 for the others, because a disabled button ignores both.
        button->click();
        QCOMPARE(pressed, calls * 2);

        const QColor bg = button->backgroundColor();
        // rgb() leaves the alpha out, so the colour is compared here and the opacity below: 255
        // when enabled, and qRound(0.6 * 255) = 153 when not.
        QCOMPARE(bg.rgb(), QColor::fromRgba(AppColors::indigo).rgb());
        if (enabled)
            QCOMPARE(bg.alpha(), 255);
        else
            QCOMPARE(bg.alpha(), qRound(0.6 * 255));
    }

    void primaryButtonBusyShowsSpinnerInsteadOfLabel()
    {
        int pressed = 0;
        PrimaryButton button(QStringLiteral("Guardar"), [&] { ++pressed; });
        button.resize(300, 48);
        // The idle picture is the reference: the busy one must differ from it, and a later busy
        // one must differ from the first because the spinner has moved.
        const QImage idle = button.grab().toImage();
        button.setBusy(true);
        QVERIFY(!button.isEnabled());
        const QImage first = button.grab().toImage();
        QVERIFY(first != idle);
        // The spinner turns while busy.
        QTRY_VERIFY(button.grab().toImage() != first);
        button.setBusy(false);
        QVERIFY(button.isEnabled());
        // The action given at construction survives the busy period, and the count of 1 comes from
        // this click alone.
        button.click();
        QCOMPARE(pressed, 1);
    }

    void textFieldHidesAndSubmits()
    {
        QString submitted;
        // Created without a parent and found later among the field's children, which shows that
        // the field took the widget in.
        auto* suffix = new QToolButton;
        suffix->setObjectName(QStringLiteral("verClave"));
        AppTextField field({.label = QStringLiteral("Contraseña"),
                            .oculto = true,
                            .teclado = std::nullopt,
                            .autofillHints = {QStringLiteral("password")},
                            .onSubmitted = [&](const QString& t) { submitted = t; },
                            .suffix = suffix,
                            .errorText = {}});
        // Applied after the field was built, so the white text checked below has to come from a
        // theme change and not from construction.
        AppTheme::dark().applyTo(&field);
        field.resize(360, 90);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
        field.setText(QStringLiteral("abc"));
        // The displayed text has one bullet per character, three for "abc", while the text itself
        // stays available through text().
        QCOMPARE(field.lineEdit()->displayText(), QStringLiteral("\u2022\u2022\u2022"));
        // Emptied first, so that the submitted value is exactly what the simulated keys type.
        field.setText(QString());
        QVERIFY(field.lineEdit()->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
        QCOMPARE(field.findChild<QToolButton*>(QStringLiteral("verClave")), suffix);
        QCOMPARE(field.lineEdit()->palette().color(QPalette::Text), QColor(Qt::white));

        QTest::keyClicks(field.lineEdit(), QStringLiteral("secreta1"));
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, QStringLiteral("secreta1"));
        QCOMPARE(field.text(), QStringLiteral("secreta1"));

        field.setOculto(false);
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
    }

    // The typed text takes the colour of the screen the field ends up on, also when the form was
    // built first and placed on its screen afterwards (as the sign-in layout does).
    void textFieldTextFollowsItsScreen_data()
    {
        QTest::addColumn<bool>("oscura");
        QTest::addColumn<bool>("despues");
        QTest::addColumn<QColor>("color");
        const QColor navy = QColor::fromRgba(AppColors::navy);
        QTest::newRow("clara") << false << false << navy;
        QTest::newRow("clara, ubicado después") << false << true << navy;
        QTest::newRow("oscura") << true << false << QColor(Qt::white);
        QTest::newRow("oscura, ubicado después") << true << true << QColor(Qt::white);
    }
    void textFieldTextFollowsItsScreen()
    {
        QFETCH(bool, oscura);
        QFETCH(bool, despues);
        QFETCH(QColor, color);
        QWidget pantalla;
        // In the "después" rows the form has no parent while the theme is applied to the screen,
        // so it misses that moment and must pick the colours up when it is placed.
        auto* formulario = new QWidget(despues ? nullptr : &pantalla);
        auto* field = new AppTextField({.label = QStringLiteral("Motivo")}, formulario);
        (oscura ? AppTheme::dark() : AppTheme::light()).applyTo(&pantalla);
        // Adding the form to the layout makes it a child of the screen, which from then on also
        // owns it.
        if (despues)
            (new QVBoxLayout(&pantalla))->addWidget(formulario);
        pantalla.resize(360, 120);
        pantalla.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pantalla));
        QCOMPARE(field->lineEdit()->palette().color(QPalette::Text), color);
    }

    void textFieldErrorShowsAtMostThreeLines_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("lines");
        const QString line = QStringLiteral("El correo ingresado no corresponde a ninguna cuenta activa.");
        QTest::newRow("one line") << QStringLiteral("Campo obligatorio.") << 1;
        // Four sentences joined into one text need more than three lines at this width, which
        // forces the cut.
        QTest::newRow("four lines") << QStringList{line, line, line, line}.join(QLatin1Char(' ')) << 3;
    }

    void textFieldErrorShowsAtMostThreeLines()
    {
        QFETCH(QString, error);
        QFETCH(int, lines);
        AppTextField field({.label = QStringLiteral("Correo"),
                            .oculto = false,
                            .teclado = TecladoTipo::email,
                            .autofillHints = {},
                            .onSubmitted = nullptr,
                            .suffix = nullptr,
                            .errorText = error});
        field.resize(360, 160);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        auto* label = field.findChild<QLabel*>(QStringLiteral("appTextFieldError"));
        QVERIFY(label->isVisible());
        // Both counts use the width the label really has for its text, without its margins.
        const int width = label->contentsRect().width();
        // The complete text needs at least the expected lines. For the long error this proves that
        // three lines are the result of a cut and not just its natural length.
        QVERIFY(lineCount(error, label->font(), width) >= lines);
        QCOMPARE(lineCount(field.shownErrorText(), label->font(), width), lines);
        // A text that was cut ends in an ellipsis, so the user can tell that something is missing.
        if (lines == 3)
            QVERIFY(field.shownErrorText().endsWith(QChar(0x2026)));

        // An empty error hides the label altogether instead of leaving a blank one.
        field.setErrorText(QString());
        QVERIFY(!label->isVisible());
    }

    void companyTitle()
    {
        CompanyTitle logoOnly(40, 16, false);
        QCOMPARE(logoOnly.size(), QSize(40, 40));
        QVERIFY(hasInk(logoOnly.grab().toImage()));

        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // Without margins the title's width equals the host's, which the checks on the scale rely
        // on.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* full = new CompanyTitle(40, 24, true, &host);
        layout->addWidget(full);
        const int natural = full->naturalSize().width();
        QVERIFY(natural > 40 + 16);
        // Starts at twice the natural width to show that spare room does not enlarge the title.
        // The host is then cut to half, where the scale has to follow.
        host.resize(natural * 2, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(full->scale(), 1.0); // never scaled up
        host.resize(natural / 2, 80);
        QTRY_COMPARE(full->width(), natural / 2);
        // The tolerance covers the integer division: a natural width of 201 gives a host of 100,
        // and 100 / 201 is 0.4975 and not 0.5.
        QVERIFY(qAbs(full->scale() - 0.5) < 0.02);
    }

    void brandShrinksToWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("boxWidth");
        QTest::addColumn<bool>("nameShrinks");
        // With a size of 100 the box wants 460 (100 * 4.6). It gets that in a width of 800, and is
        // limited to the available width at 300 and at 60.
        QTest::newRow("room to spare") << 800 << 100 * 4.6 << false;
        QTest::newRow("narrow window") << 300 << 300.0 << false;
        QTest::newRow("very narrow") << 60 << 60.0 << true;
    }

    void brandShrinksToWidth()
    {
        QFETCH(int, width);
        QFETCH(qreal, boxWidth);
        QFETCH(bool, nameShrinks);
        OrdavioBrand brand(100);
        const QRectF box = brand.boxRect(width);
        QCOMPARE(box.width(), boxWidth);
        // The proportion is kept while shrinking: 460 gives a height of 262.2, 300 gives 171 and
        // 60 gives 34.2.
        QCOMPARE(box.height(), 0.57 * boxWidth);
        QCOMPARE(box.center().x(), width / 2.0);
        // The name keeps its size of 46 at a width of 300, where the box has already shrunk, and
        // becomes smaller only at 60.
        QCOMPARE(brand.nameFontSize(width) < 46.0, nameShrinks);
        // The height asked from the layout has to exceed the box by more than 20, since the name
        // needs room as well.
        QVERIFY(brand.heightForWidth(width) > box.height() + 20);
    }

    void brandPlaysAnimation()
    {
        QWidget host;
        host.setPalette(AppTheme::dark().palette);
        auto* layout = new QVBoxLayout(&host);
        auto* brand = new OrdavioBrand(60, &host);
        layout->addWidget(brand);
        host.resize(400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        LottieAnimation* animation = brand->animation();
        QVERIFY(animation->isValid());
        QVERIFY(animation->totalFrames() > 10);
        QVERIFY(animation->isRunning());
        // One given frame is rendered directly, so this check does not depend on how far the
        // animation has advanced.
        QVERIFY(hasInk(animation->frameImage(64)));
        QSignalSpy frames(animation, &LottieAnimation::frameChanged);
        // isRunning() alone could be true with a stopped timer; a frame change within two seconds
        // proves that it advances.
        QVERIFY(frames.wait(2000));
        // Hiding the window must stop the animation, so that it does no work while nobody can see
        // it.
        host.hide();
        QVERIFY(!animation->isRunning());
    }

    void themes()
    {
        const AppTheme light = AppTheme::light();
        const AppTheme dark = AppTheme::dark();
        // Depends on initTestCase() having applied the light theme to the application.
        QCOMPARE(qApp->palette().color(QPalette::Window), QColor::fromRgba(AppColors::lightGrey));
        QCOMPARE(qApp->font().family(), QStringLiteral("PT Sans"));
        QVERIFY(light.styleSheet.contains(QStringLiteral("#3D4FA8")));
        // The style sheet is filled in from a template, and a leftover "${" would be a placeholder
        // that got no value.
        QVERIFY(!light.styleSheet.contains(QStringLiteral("${")));
        QCOMPARE(dark.palette.color(QPalette::Window), QColor::fromRgba(AppColors::night));
        QCOMPARE(dark.field.focusBorder, QColor::fromRgba(AppColors::orange));

        QWidget screen;
        auto* child = new QWidget(&screen);
        // The child is asked before and after the dark theme is applied to its parent only, so the
        // second answer shows that the lookup climbs from a widget to its ancestors.
        QVERIFY(!AppTheme::of(child).isDark);
        dark.applyTo(&screen);
        QVERIFY(AppTheme::of(child).isDark);
    }

    // Over a drop-down or a number box without the focus the wheel scrolls the page and leaves the
    // value, and does not give it the focus; with the focus the wheel changes the value.
    void ruedaSoloConFoco_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("enfocado");
        for (const char* tipo : {"desplegable", "entero", "decimal"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 sin foco").arg(QLatin1String(tipo)))) << QString::fromLatin1(tipo) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 con foco").arg(QLatin1String(tipo)))) << QString::fromLatin1(tipo) << true;
        }
    }
    void ruedaSoloConFoco()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, enfocado);
        QScrollArea area;
        area.resize(400, 300);
        auto* pagina = new QWidget;
        auto* columna = new QVBoxLayout(pagina);
        // Takes the focus in the "sin foco" rows, so that the box under test is certain not to
        // have it.
        auto* otro = new QLineEdit(pagina);
        columna->addWidget(otro);
        QWidget* campo = nullptr;
        std::function<QString()> valor;
        if (tipo == QLatin1String("desplegable")) {
            auto* c = new Desplegable(pagina);
            // A drop-down starts at its first entry, so the downward turn has a next one to move
            // to.
            c->addItems({QStringLiteral("Sin configurar"), QStringLiteral("Uno"), QStringLiteral("Dos")});
            campo = c;
            valor = [c] { return c->currentText(); };
        } else if (tipo == QLatin1String("entero")) {
            auto* e = new QSpinBox(pagina);
            // Well inside the default range of 0 to 99, so a step of the wheel is not swallowed by
            // a limit.
            e->setValue(50);
            campo = e;
            valor = [e] { return e->text(); };
        } else {
            auto* d = new QDoubleSpinBox(pagina);
            d->setValue(21);
            campo = d;
            valor = [d] { return d->text(); };
        }
        columna->addWidget(campo);
        // Makes the page much taller than the 300 pixels of the area; without it there would be
        // nothing to scroll and the bar would stay at 0.
        columna->addSpacing(1200);
        area.setWidget(pagina);
        area.setWidgetResizable(true);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        (enfocado ? campo : static_cast<QWidget*>(otro))->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        const QString antes = valor();

        girarRueda(campo);
        // The value changes exactly when the box has the focus.
        QCOMPARE(valor() != antes, enfocado);
        // The opposite of the line above: the wheel goes either to the value or to the page, never
        // to both.
        QCOMPARE(area.verticalScrollBar()->value() > 0, !enfocado);
        // A box without the focus must not gain it from the wheel, or the next turn would change
        // its value.
        QCOMPARE(campo->hasFocus(), enfocado);
    }

    // Every drop-down list reads on every background, the dark screens' too, and shows all its
    // entries when they fit.
    void listasLegibles_data()
    {
        QTest::addColumn<bool>("oscuro");
        QTest::addColumn<bool>("condicionIva");
        QTest::newRow("claro") << false << false;
        QTest::newRow("oscuro") << true << false;
        QTest::newRow("oscuro, condición frente al IVA") << true << true;
    }
    void listasLegibles()
    {
        QFETCH(bool, oscuro);
        QFETCH(bool, condicionIva);
        QWidget pantalla;
        pantalla.resize(500, 400);
        (oscuro ? AppTheme::dark() : AppTheme::light()).applyTo(&pantalla);
        auto* columna = new QVBoxLayout(&pantalla);
        QComboBox* combo = nullptr;
        // This widget contains its drop-down instead of being one, so the inner box is taken out
        // to be opened like the others.
        if (condicionIva) {
            auto* d = new CondicionIvaDropdown(CondicionIva::monotributista, {}, {}, &pantalla);
            columna->addWidget(d);
            combo = d->comboBox();
        } else {
            auto* d = new Desplegable(&pantalla);
            d->addItems({QStringLiteral("Sin configurar"), QStringLiteral("Moretti Génesis (impresora)"), QStringLiteral("Exento"),
                         QStringLiteral("Otra")});
            columna->addWidget(d);
            combo = d;
        }
        columna->addStretch();
        pantalla.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pantalla));
        const DesplegableAbierto lista = abrirDesplegable(combo, QStringLiteral("lista_%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(lista.todasALaVista);
        // The lowest contrast found in the list decides, so a single unreadable entry fails the
        // row, and the message shows the measured ratio.
        QVERIFY2(lista.contrasteMinimo >= 4.5, qPrintable(QString::number(lista.contrasteMinimo)));
    }

    void materialIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("filled") << QStringLiteral("point_of_sale");
        QTest::newRow("outlined falls back") << QStringLiteral("home_outlined");
        QTest::newRow("arrow") << QStringLiteral("arrow_back");
    }

    void materialIcons()
    {
        QFETCH(QString, name);
        const QImage image = materialPixmap(name, 24, Qt::black, 1).toImage();
        // With a pixel ratio of 1, the 24 asked for are also the pixels of the image.
        QCOMPARE(image.size(), QSize(24, 24));
        QVERIFY(hasInk(image));
        // One glyph: the ligature resolved, no spelled-out name.
        const QFontMetricsF fm(materialIconFont(24));
        // A ligature that did not resolve would be drawn letter by letter: the 13 characters of
        // "point_of_sale" would be far wider than one icon of 24. The extra half pixel allows for
        // fractional metrics.
        QVERIFY(fm.horizontalAdvance(materialIconLigature(name)) <= 24.5);
    }

    // New rows show at once; the old ones are let go, a long list of them on a pool thread.
    void rowsModelLetsTheOldRowsGo_data()
    {
        QTest::addColumn<int>("filas");
        QTest::newRow("short list") << 10;
        QTest::newRow("long list") << 6000;
    }
    // Each old row shares ownership of one witness, so its use count tells how many of those rows
    // are still alive, whichever thread destroys them.
    void rowsModelLetsTheOldRowsGo()
    {
        QFETCH(int, filas);
        struct Fila {
            std::shared_ptr<int> testigo;
            int n;
        };
        const auto testigo = std::make_shared<int>(0);
        ModeloDeFilas<Fila> modelo([](const Fila& f) { return QString::number(f.n); }, nullptr);
        QList<Fila> viejas;
        for (int i = 0; i < filas; ++i)
            viejas.append({testigo, i});
        // The list is moved in, so the test keeps no copy of the rows.
        modelo.poner(std::move(viejas));
        // One owner per row plus the local variable: 11 for the short list and 6001 for the long
        // one. A hidden copy of the rows would raise it.
        QCOMPARE(testigo.use_count(), long(filas) + 1);
        QSignalSpy reinicios(&modelo, &QAbstractItemModel::modelReset);
        // The new row has no witness, so it does not disturb the count.
        modelo.poner({Fila{nullptr, 7}});
        // A single reset for the whole replacement, with the new content readable as soon as
        // poner() returns.
        QCOMPARE(reinicios.count(), 1);
        QCOMPARE(modelo.rowCount(), 1);
        QCOMPARE(modelo.index(0, 0).data().toString(), QStringLiteral("7"));
        // Polled, because the long list is released on another thread and may still be going. Only
        // the local variable remains at the end.
        QTRY_COMPARE(testigo.use_count(), 1L);
    }
};

QTEST_MAIN(TstUiComponents)
#include "tst_ui_components.moc"
