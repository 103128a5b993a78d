#include "config.hpp"

#include <gtest/gtest.h>

#include "permissions.hpp"
#include "test_support.hpp"

namespace mentorvale {
namespace {

using testing::kNoAssets;

TEST(BuildContext, HoldsTheApplicationsFixedValues) {
    const AppContext c = build_context(kNoAssets);
    EXPECT_EQ(c.identity.product_name, "Mentorvale");
    EXPECT_EQ(c.identity.identifier, "com.mentorvale.desktop");
    EXPECT_EQ(c.identity.version_text, "1.1.0");
    EXPECT_EQ(c.identity.version.major, 1u);
    EXPECT_EQ(c.identity.version.minor, 1u);
    EXPECT_EQ(c.identity.version.patch, 0u);
    EXPECT_EQ(c.identity.description, "Mentorvale for Windows, macOS and Linux");
    EXPECT_EQ(c.identity.package_name, "mentorvale-desktop");

    EXPECT_EQ(c.window.label, "main");
    EXPECT_TRUE(c.window.create_at_start);
    EXPECT_EQ(c.window.page, "index.html");
    EXPECT_EQ(c.window.title, "Mentorvale");
    EXPECT_EQ(c.window.width, 1280);
    EXPECT_EQ(c.window.height, 820);
    EXPECT_EQ(c.window.min_width, 1024);
    EXPECT_EQ(c.window.min_height, 640);
    EXPECT_TRUE(c.window.centred);
    EXPECT_TRUE(c.window.resizable);

    EXPECT_EQ(c.build.frontend_dist, "../dist");
    EXPECT_EQ(c.build.dev_url, "http://localhost:8081");
    EXPECT_EQ(
        c.build.bundle_icons,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_EQ(c.assets, &kNoAssets);
}

TEST(SemanticVersion, ParsesStrictlyOrNotAtAll) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"1.1.0", true},
        {"0.0.1", true},
        {"10.20.30", true},
        {"1.0.0-beta.2", true},
        {"1.0.0+build.7", true},
        {"1.0.0-rc.1+sha.5", true},
        {"1.1", false},
        {"1.1.0.0", false},
        {"01.1.0", false},
        {"1.a.0", false},
        {"", false},
        {"1.1.0-", false},
        {"1.1.0-a..b", false},
        {"v1.1.0", false},
        {"1..0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_semantic_version(c.text).has_value(), c.valid) << c.text;
    }
    const auto v = parse_semantic_version("2.3.4-rc.1+b5");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->pre_release, "rc.1");
    EXPECT_EQ(v->build, "b5");
}

TEST(Permissions, GrantTheReadOnlyShellCommandsToTheMainWindowsOwnPages) {
    const AppContext c = build_context(kNoAssets);
    const char* granted[] = {
        "core:app|name",        "core:app|identifier",      "core:app|version",
        "core:window|title",    "core:window|inner_size",   "core:window|outer_size",
        "core:window|position", "core:window|scale_factor", "core:window|is_maximized"};
    for (const char* command : granted) {
        EXPECT_TRUE(shell_command_allowed(c.catalogue, c.capabilities, "main", true, command))
            << command;
        EXPECT_FALSE(shell_command_allowed(c.catalogue, c.capabilities, "main", false, command))
            << "outside page: " << command;
        EXPECT_FALSE(shell_command_allowed(c.catalogue, c.capabilities, "other", true, command))
            << "other window: " << command;
    }
    // The camera request is the main window's own pages' alone, and outside "core:default".
    EXPECT_TRUE(shell_command_allowed(c.catalogue, c.capabilities, "main", true,
                                      "core:camera|request_access"));
    EXPECT_FALSE(shell_command_allowed(c.catalogue, c.capabilities, "main", false,
                                       "core:camera|request_access"));
    const std::vector<Capability> core_only{{"core", {"main"}, true, {"core:default"}}};
    EXPECT_FALSE(
        shell_command_allowed(c.catalogue, core_only, "main", true, "core:camera|request_access"));
    for (const char* command : {"core:window|set_title", "core:window|close", "core:app|exit",
                                "core:shell|open", "core:default", "core:window|TITLE"}) {
        EXPECT_FALSE(shell_command_allowed(c.catalogue, c.capabilities, "main", true, command))
            << command;
    }
}

TEST(Permissions, UnknownSetsGrantNothingAndCyclesEnd) {
    const PermissionCatalogue catalogue{{
        {"a", {"core:x|one"}, {"b"}},
        {"b", {"core:x|two"}, {"a", "missing"}},
    }};
    const std::vector<Capability> caps{{"c", {"main"}, true, {"a"}}};
    EXPECT_TRUE(shell_command_allowed(catalogue, caps, "main", true, "core:x|two"));
    EXPECT_FALSE(shell_command_allowed(catalogue, caps, "main", true, "core:x|three"));
    const std::vector<Capability> unknown{{"c", {"main"}, true, {"nope"}}};
    EXPECT_FALSE(shell_command_allowed(catalogue, unknown, "main", true, "core:x|one"));
}

}  // namespace
}  // namespace mentorvale
