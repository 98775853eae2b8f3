#pragma once

#include <QString>

class QScrollArea;
class QVBoxLayout;

// The grouped form the General and Permissions tabs share.
namespace SettingsForm {

// Makes `area` scroll a page of sections; returns the page's layout.
QVBoxLayout& page(QScrollArea& area);
// A titled section at the end of `page`; returns the layout its rows go in.
QVBoxLayout* section(const QString& title, QVBoxLayout& page);

} // namespace SettingsForm
