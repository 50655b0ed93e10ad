#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

// The largest picture an avatar downloads; a larger one keeps the initials.
inline constexpr qint64 kLimiteDeImagenDeAvatar = 2 * 1024 * 1024;

// A round avatar: the picture at `imagen` once it has arrived, the initials of `nombre` on indigo
// meanwhile, without an address, and when the picture cannot be had. Only http(s) addresses are
// fetched; every picture is fetched once per run and shared by all avatars that show it.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    UserAvatar(const QString& nombre, const std::optional<QString>& imagen, int radio, QWidget* parent = nullptr);

    // Shows another person (or another picture) in place.
    void mostrar(const QString& nombre, const std::optional<QString>& imagen);

    // "?" with no word, the first letter of one word, the first letters of the first and last words.
    static QString iniciales(const QString& nombre);

    int radio() const { return _radio; }
    QString inicialesMostradas() const { return iniciales(_nombre); }
    // Whether the picture is drawn (rather than the initials).
    bool muestraImagen() const { return !_imagen.isNull(); }
    // Whether the picture is still on its way.
    bool esperandoImagen() const { return _esperando; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tomarImagen();

    QString _nombre;
    std::optional<QString> _direccion;
    int _radio;
    QImage _imagen;
    bool _esperando = false;
};
