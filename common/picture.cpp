#include "common/picture.h"

#include <QImageReader>

QPixmap ProgramPicture(const QString& resourcePath, const char* format)
{
    QImageReader reader(resourcePath, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
