#include "guides/guide_action_context.h"
#include "guides/guide_input_monitor.h"

#include "support/fake_accessibility_tree.h"
#include "guide_fixtures.h"
#include "model/text_characters.h"

#include <gtest/gtest.h>

namespace {

GuideActionContext make(QString kind, QString label, QString value, bool secure, QString nearby)
{
    GuideActionContext c;
    c.kind = std::move(kind);
    c.label = std::move(label);
    c.visibleValue = std::move(value);
    c.secure = secure;
    c.nearbyText = std::move(nearby);
    return c;
}

TEST(GuideActionContext, InstructionsAndEvidenceReadExactly)
{
    struct Case {
        GuideActionContext context;
        const char* instruction;
        const char* prompt;
    };
    const Case cases[] = {
        {make("manual", "", "", false, ""), "Describe the action shown in this step.",
         "Action: manual\nControl label: \nVisible field text: \n"
         "Text near click in captured image (not a verified control label): "},
        {make("manual", "", "", true, ""), "Describe the action shown in this step.",
         "Protected field. Do not describe or infer its contents."},
        {make("typing", "", "", true, ""), "Enter your password or private information.",
         "Protected field. Do not describe or infer its contents."},
        {make("click", "", "", true, "Sign in"), "Enter your password or private information.",
         "Protected field. Do not describe or infer its contents."},
        {make("typing", "Email", "hello there", false, ""), "Enter text in Email.",
         "Action: typing\nControl label: Email\nVisible field text: hello there\n"
         "Text near click in captured image (not a verified control label): "},
        {make("typing", "", "call +1 415 555 0132", false, ""), "Enter text in the highlighted field.",
         "Action: typing\nControl label: \nVisible field text: [private identifier omitted]\n"
         "Text near click in captured image (not a verified control label): "},
        {make("click", "Save", "", false, "Save all"), "Click Save.",
         "Action: click\nControl label: Save\nVisible field text: \n"
         "Text near click in captured image (not a verified control label): Save all"},
        {make("click", "", "", false, "Export"), "Click near \u201CExport\u201D.",
         "Action: click\nControl label: \nVisible field text: \n"
         "Text near click in captured image (not a verified control label): Export"},
        {make("click", "", "", false, ""), "Click the highlighted control.",
         "Action: click\nControl label: \nVisible field text: \n"
         "Text near click in captured image (not a verified control label): "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.context.fallbackInstruction(), QString::fromUtf8(c.instruction)) << c.instruction;
        EXPECT_EQ(c.context.prompt(), QString::fromUtf8(c.prompt)) << c.instruction;
    }
}

TEST(GuideActionContext, TheDefaultIsAPlainClickInTheMiddle)
{
    const GuideActionContext c;
    EXPECT_EQ(c.kind, "click");
    EXPECT_TRUE(c.label.isEmpty() && c.visibleValue.isEmpty() && c.nearbyText.isEmpty());
    EXPECT_FALSE(c.secure);
    EXPECT_EQ(c.point, QPointF(0.5, 0.5));
}

TEST(GuideActionContext, NearbyTextIsCutSoTheInstructionStaysOpenable)
{
    const QString accented = QString::fromUtf8("e\u0301"); // one character, two units
    const QString paragraph = accented.repeated(600);
    const GuideActionContext c = GuideActionContext().withNearbyText(paragraph);
    EXPECT_EQ(TextCharacters::count(c.nearbyText), 120);
    EXPECT_EQ(c.fallbackInstruction(), "Click near \u201C" + accented.repeated(120) + "\u201D.");

    // Filled in by hand, it is still cut where it is used.
    GuideActionContext raw;
    raw.nearbyText = paragraph;
    EXPECT_EQ(raw.fallbackInstruction(), c.fallbackInstruction());
    EXPECT_LE(TextCharacters::count(raw.fallbackInstruction()), 500);
    EXPECT_TRUE(raw.prompt().endsWith(": " + accented.repeated(120)));
}

using Element = std::shared_ptr<FakeAccessibleElement>;

Element node(AccessibleRole role, Element parent = nullptr)
{
    auto e = std::make_shared<FakeAccessibleElement>();
    e->roleValue = role;
    e->parentElement = std::move(parent);
    return e;
}

TEST(GuideActionContext, TheLabelComesFromTheControlOrUpToThreeControlsAboveIt)
{
    using R = AccessibleRole;
    const QString longName = QString::fromUtf8("\U0001F600").repeated(200) + " tail";
    struct Case {
        const char* name;
        std::function<Element()> build;
        QString label;
    };
    const Case cases[] = {
        {"its name, trimmed", [] { auto e = node(R::button); e->nameValue = "  Save \n"; return e; }, "Save"},
        {"its description when the name is blank",
         [] {
             auto e = node(R::button);
             e->nameValue = " \t";
             e->descriptionValue = "Saves the file";
             return e;
         },
         "Saves the file"},
        {"the label element's text, untrimmed",
         [] {
             auto e = node(R::textField);
             e->title = node(R::other);
             e->title->text = " E-mail ";
             return e;
         },
         " E-mail "},
        {"a name beats the label element",
         [] {
             auto e = node(R::textField);
             e->nameValue = "Address";
             e->title = node(R::other);
             e->title->text = "E-mail";
             return e;
         },
         "Address"},
        {"a long name cut to 120 characters",
         [&] { auto e = node(R::button); e->nameValue = longName; return e; },
         QString::fromUtf8("\U0001F600").repeated(120)},
        {"a long label element cut to 120 characters",
         [&] {
             auto e = node(R::textField);
             e->title = node(R::other);
             e->title->text = longName;
             return e;
         },
         QString::fromUtf8("\U0001F600").repeated(120)},
        {"the button around an unnamed icon",
         [] {
             auto button = node(R::button);
             button->nameValue = "Print";
             return node(R::other, button);
         },
         "Print"},
        {"three ancestors up",
         [] {
             auto top = node(R::menuItem);
             top->nameValue = "Open Recent";
             return node(R::other, node(R::link, node(R::checkBox, top)));
         },
         "Open Recent"},
        {"four ancestors up is too far",
         [] {
             auto top = node(R::menuItem);
             top->nameValue = "Open Recent";
             return node(R::other, node(R::radioButton, node(R::comboBox, node(R::button, top))));
         },
         ""},
        {"no climbing through a panel",
         [] {
             auto panel = node(R::other);
             panel->nameValue = "Settings";
             return node(R::other, panel);
         },
         ""},
        {"nothing at all", [] { return node(R::textArea); }, ""},
    };
    for (const Case& c : cases) {
        const Element e = c.build();
        EXPECT_EQ(GuideInputMonitor::controlLabel(*e), c.label) << c.name;
    }
}

} // namespace
