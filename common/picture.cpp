#include "common/picture.h"

#include <QFileInfo>
#include <QGuiApplication>

QPixmap NaturalSizePicture(const QString& path)
{
    // The densest screen decides: a window may move onto it at any time,
    // and on a plainer screen the finer picture is only drawn smaller.
    if (qGuiApp->devicePixelRatio() > 1.0) {
        const QFileInfo file(path);
        QPixmap sharp(QStringLiteral("%1/%2@2x.%3").arg(file.path(), file.completeBaseName(), file.suffix()));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(path);
}
