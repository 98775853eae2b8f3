#pragma once

// Rectangle comparisons for geometry tests, with readable failure messages.

#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>

inline QString describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline testing::AssertionResult near(const QRectF& actual, const QRectF& expected, double eps = 1e-9)
{
    if (std::abs(actual.x() - expected.x()) <= eps && std::abs(actual.y() - expected.y()) <= eps
        && std::abs(actual.width() - expected.width()) <= eps && std::abs(actual.height() - expected.height()) <= eps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << qPrintable(describe(actual)) << ", want "
                                       << qPrintable(describe(expected));
}
