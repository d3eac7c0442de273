/*
 * Checks the application singleton: a TestApplication registers itself as Application's instance
 * and its resource provider as ResourceProvider's instance, both of which are null again once it
 * is destroyed, and the File menu it builds lists items with their shortcut texts and tick state.
 * The fixture declares the message loop before the application, so the application is destroyed
 * first and the loop outlives it.
 */
#include "ui/application/Application.h"

#include "foundation/files/ResourceProvider.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/ui/support/TestApplication.h"

#include <gtest/gtest.h>

#include <vector>

namespace quenlark::foundation {
namespace {

struct ItemView {
    juce::String text;
    juce::String shortcut;
    bool ticked;
    bool enabled;
};

// Flattens a menu into plain records through JUCE's MenuItemIterator so tests can compare texts
// and flags directly; next() returns false after the last item, which ends the loop.
std::vector<ItemView> itemsOf(const juce::PopupMenu& menu) {
    std::vector<ItemView> items;
    for (juce::PopupMenu::MenuItemIterator iterator(menu); iterator.next();) {
        const auto& item = iterator.getItem();
        items.push_back({item.text, item.shortcutKeyDescription, item.isTicked, item.isEnabled});
    }
    return items;
}

class ApplicationKit : public ::testing::Test {
  protected:
    testing::MessageLoop loop;
    testing::TestApplication application;
};

TEST_F(ApplicationKit, TheApplicationIsTheInstanceAndItsProviderNamesTheResources) {
    EXPECT_EQ(Application::getInstance(), &application);
    EXPECT_EQ(ResourceProvider::getInstance(), &application.getResourceProvider());
    EXPECT_EQ(application.getApplicationInfo(), (ApplicationInfo{"Test", 1, 2, 3, 4}));
}

// Tick state is read each time the menu is built, so after setting ticked the menu must be asked
// for again before the Fullscreen item shows it.
TEST_F(ApplicationKit, MenuItemsShowNameKeyTextsAndTick) {
    auto items = itemsOf(application.getMenuForIndex(0, "File"));
    ASSERT_EQ(items.size(), 3u); // the unknown command adds nothing
    EXPECT_EQ(items[0].text, "Plain");
    EXPECT_EQ(items[0].shortcut, "");
    EXPECT_EQ(items[1].text, "Fullscreen");
    EXPECT_EQ(items[1].shortcut, "Ctrl+F");
    EXPECT_FALSE(items[1].ticked);
    EXPECT_EQ(items[2].shortcut, "Ctrl+,\tAlt+F4"); // each key after its own tab
    for (const auto& item : items)
        EXPECT_TRUE(item.enabled);

    application.ticked = true;
    items = itemsOf(application.getMenuForIndex(0, "File"));
    EXPECT_TRUE(items[1].ticked);
}

// Uses its own loop instead of the fixture so the application can be destroyed inside the test and
// both instances checked afterwards.
TEST(ApplicationBase, TheInstanceGoesWithTheApplication) {
    testing::MessageLoop loop;
    {
        testing::TestApplication application;
        EXPECT_NE(Application::getInstance(), nullptr);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    EXPECT_EQ(ResourceProvider::getInstance(), nullptr);
}

} // namespace
} // namespace quenlark::foundation
