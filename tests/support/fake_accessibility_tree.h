#pragma once

#include "platform/accessibility_tree.h"

#include <QList>

// Elements the test builds by hand. Reads of `text` are counted, so a test can tell that a
// protected field's text was never asked for.
class FakeAccessibleElement final : public AccessibleElement,
                                    public std::enable_shared_from_this<FakeAccessibleElement> {
public:
    AccessibleRole roleValue = AccessibleRole::other;
    QString nameValue;
    QString descriptionValue;
    std::shared_ptr<FakeAccessibleElement> title;
    std::shared_ptr<FakeAccessibleElement> parentElement;
    std::optional<QRectF> frame;
    QString text;
    mutable int textReads = 0;

    AccessibleRole role() const override { return roleValue; }
    QString name() const override { return nameValue; }
    QString description() const override { return descriptionValue; }
    AccessibleElementPtr labelledBy() const override { return title; }
    AccessibleElementPtr parent() const override { return parentElement; }
    std::optional<QRectF> extents() const override { return frame; }
    QString value(qsizetype) const override
    {
        ++textReads;
        return text;
    }
    bool sameElement(const AccessibleElement& other) const override { return &other == this; }
};

class FakeAccessibilityTree final : public AccessibilityTree {
public:
    struct Query {
        QPointF point;
        qint64 processID = 0;
        QRectF windowFrame;
    };
    std::shared_ptr<FakeAccessibleElement> atPoint; // the answer to every elementAt
    std::shared_ptr<FakeAccessibleElement> focused;
    QList<Query> queries;
    bool following = false;

    AccessibleElementPtr elementAt(QPointF point, qint64 processID, const QRectF& windowFrame) override
    {
        queries.append({point, processID, windowFrame});
        return atPoint;
    }
    AccessibleElementPtr focusedElement() override { return following ? focused : nullptr; }
    void startFollowingFocus() override { following = true; }
    void stopFollowingFocus() override { following = false; }
};
