#pragma once

#include <QString>
#include <QUrl>

// The "Send feedback…" command: opens the support page in the user's browser, marked as a
// visit from that command.
namespace ReviewLink {

QString title();
QUrl supportUrl();
// Nothing is reported when no browser takes the page.
void open();

} // namespace ReviewLink
