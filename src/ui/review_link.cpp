#include "ui/review_link.h"

#include <QDesktopServices>

namespace {

// The product's web site, fixed at build time.
constexpr auto supportOrigin = "https://kelvoran.app";

} // namespace

namespace ReviewLink {

QString title()
{
    return QStringLiteral("Send feedback…");
}

QUrl supportUrl()
{
    return QUrl(QString::fromLatin1(supportOrigin) + QStringLiteral("/support/?review=1"));
}

void open()
{
    QDesktopServices::openUrl(supportUrl());
}

} // namespace ReviewLink
