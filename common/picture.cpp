#include "common/picture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

QPixmap BuildPicture(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap NaturalSizePicture(const QString& path)
{
    // The densest screen decides: a window may move onto it at any time,
    // and on a plainer screen the finer picture is only drawn smaller.
    if (qGuiApp->devicePixelRatio() > 1.0) {
        const QFileInfo file(path);
        QPixmap sharp =
            BuildPicture(QStringLiteral("%1/%2@2x.%3").arg(file.path(), file.completeBaseName(), file.suffix()));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return BuildPicture(path);
}
