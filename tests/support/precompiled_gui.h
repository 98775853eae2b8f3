// The view tests' share of headers, on top of the logic tests' own.
#pragma once

#include "support/precompiled_core.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
