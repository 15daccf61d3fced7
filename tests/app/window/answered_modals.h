// A window served by the program's window procedure whose menus and message
// boxes the test answers in the user's place: each menu is kept with the
// modal depth it was shown at, the entry with the text the test named is
// chosen, and what the test asks for meanwhile runs inside the menu's loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/store.h"
#include "app/window/menu.h"
#include "app/window/window.h"
#include "tests/app/support.h"
#include "tests/app/window/state_window.h"

namespace test {

class AnsweredModals : public testing::Test {
 protected:
  // Call from the test's SetUp with the configuration to start from.
  void start(const model::Config& config) {
    dir_ = fresh_temp_path(L"modals");
    std::filesystem::create_directories(dir_);
    state_.data_dir = dir_;
    state_.change_config() = config;
    hwnd_ = state_window(L"VorlapanAnsweredModals", state_, 400, 300);
    ASSERT_TRUE(hwnd_);
    state_.modals.track_popup = [this](HWND, int, int, std::span<const menu::MenuEntry> entries) {
      menus_.emplace_back(entries.begin(), entries.end());
      depths_.push_back(state_.modal_depth);
      if (during_menu_) during_menu_();
      return chosen_id(menus_.back());
    };
    state_.modals.message_box = [this](HWND, std::string_view text, UINT flags) {
      boxes_.emplace_back(text);
      box_flags_.push_back(flags);
      depths_.push_back(state_.modal_depth);
      return box_answer_;
    };
    answer_dialogs();
  }

  // Every dialog as if built, answering what the test set.
  void answer_dialogs() {
    state_.modals.props = [this](HWND, const model::Item& item,
                                 const props::PropsContext& context) {
      props_asked_.push_back(item);
      props_contexts_.push_back(context);
      up();
      return props_answer_;
    };
    state_.modals.prompt = [this](HWND, std::string_view title, std::string_view label,
                                  std::string_view initial) {
      prompts_.push_back(std::string(title) + "|" + std::string(label) + "|" +
                         std::string(initial));
      up();
      return prompt_answer_;
    };
    state_.modals.background = [this](HWND, const std::optional<model::Background>& current,
                                      bool follow_allowed, const dialog::CustomColors& colors,
                                      const std::vector<std::string>& pictures) {
      background_asked_ = BackgroundAsked{current, follow_allowed, colors, pictures};
      up();
      return background_answer_;
    };
    state_.modals.choose_app = [this](HWND, const std::optional<std::string>& current) {
      app_asked_ = current;
      up();
      return app_answer_;
    };
    state_.modals.about = [this](HWND, std::string_view version) {
      about_version_ = std::string(version);
      up();
    };
    state_.modals.settings = [this](HWND, model::Config snapshot, std::size_t page) {
      settings_asked_ = std::make_pair(std::move(snapshot), page);
      up();
      return settings_answer_;
    };
  }

  void TearDown() override {
    if (hwnd_) destroy_state_window(hwnd_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A dialog or box is up: its depth is kept, and what the test wants done
  // meanwhile is done.
  void up() {
    depths_.push_back(state_.modal_depth);
    if (during_dialog_) during_dialog_();
  }

  // The next menu chooses the entry with this text (an empty text dismisses
  // it); choosing a greyed entry fails the test, as a user cannot.
  void choose(std::string text) { choice_ = std::move(text); }

  std::optional<model::Config> saved() const {
    const auto config = store::read_config_file(dir_ / L"config.json");
    if (!config) return std::nullopt;
    return *config;
  }

  // Every menu, box and dialog was up at a depth above 0, and none is now.
  void expect_modal_depths_balanced() const {
    for (std::size_t i = 0; i < depths_.size(); ++i)
      EXPECT_GE(depths_[i], 1) << "modal loop " << i << " was not counted";
    EXPECT_EQ(state_.modal_depth, 0);
  }

  const menu::MenuEntry* entry(std::string_view text) const {
    if (menus_.empty()) return nullptr;
    for (const menu::MenuEntry& e : menus_.back())
      if (e.text == text) return &e;
    return nullptr;
  }

  std::filesystem::path dir_;
  window::WindowState state_;
  HWND hwnd_ = nullptr;
  std::string choice_;
  std::function<void()> during_menu_;
  int box_answer_ = IDOK;
  std::vector<std::vector<menu::MenuEntry>> menus_;
  std::vector<std::string> boxes_;
  std::vector<UINT> box_flags_;
  std::vector<int> depths_;  // of every menu, box and dialog, in the order they came up

  struct BackgroundAsked {
    std::optional<model::Background> current;
    bool follow_allowed = false;
    dialog::CustomColors colors{};
    std::vector<std::string> pictures;
  };
  std::function<void()> during_dialog_;
  props::PropsResult props_answer_;
  std::vector<model::Item> props_asked_;
  std::vector<props::PropsContext> props_contexts_;
  std::optional<std::string> prompt_answer_;
  std::vector<std::string> prompts_;  // "title|label|initial"
  background::BackgroundChoice background_answer_ = background::Cancelled{};
  std::optional<BackgroundAsked> background_asked_;
  std::optional<std::string> app_answer_;
  std::optional<std::optional<std::string>> app_asked_;
  std::optional<std::string> about_version_;
  settings::SettingsOutcome settings_answer_ = settings::Cancelled{};
  std::optional<std::pair<model::Config, std::size_t>> settings_asked_;

 private:
  unsigned chosen_id(const std::vector<menu::MenuEntry>& entries) const {
    if (choice_.empty()) return 0;
    for (const menu::MenuEntry& e : entries) {
      if (e.id == 0 || e.text != choice_) continue;
      EXPECT_TRUE(e.enabled) << "\"" << choice_ << "\" is greyed";
      return e.enabled ? e.id : 0;
    }
    ADD_FAILURE() << "no entry \"" << choice_ << "\"";
    return 0;
  }
};

}  // namespace test
