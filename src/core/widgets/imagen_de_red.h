#pragma once

#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

// A picture loaded from a web address, with rounded corners, at most `altoMaximo` high. Nothing
// shows while it loads or when it cannot be loaded. Only http and https addresses are fetched,
// without the API's credentials.
class ImagenDeRed : public QWidget {
    Q_OBJECT
public:
    explicit ImagenDeRed(int altoMaximo, QWidget* parent = nullptr);

    void setUrl(const QString& direccion);
    void setAltoMaximo(int alto);
    bool cargada() const { return !_imagen.isNull(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void terminada(bool cargada);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void mostrar(QPixmap imagen);

    int _altoMaximo;
    QString _direccion;
    QNetworkAccessManager _red;
    QPointer<QNetworkReply> _pedido;
    QPixmap _imagen;
};
