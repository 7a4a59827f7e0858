#pragma once
// The real main window on the offscreen platform, with scripted prompts, a fake clock that makes
// every wait instant, a recording instrument behind both instrument controls and fresh settings.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "tests/doubles/recording_instrument.h"
#include "app/celvane_dlg.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/settings_store.h"
#include "platform/widgets/tab_control.h"
#include "settings/settings.h"
#include "tests/doubles/fake_clock.h"
#include "tests/doubles/scripted_prompts.h"

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSettings();
    // What the window remembers from one start to the next (the last data source, the folders
    // of the file dialogs) starts afresh for every test.
    settingsFolder_ = std::filesystem::temp_directory_path() /
                      ("celvane-settings-" + std::to_string(::getpid()) + "-" + std::to_string(++fixtures_));
    std::filesystem::remove_all(settingsFolder_);
    previousSettingsFolder_ = platform::settingsFolder();
    platform::setSettingsFolder(settingsFolder_.string());
    prompts = std::make_shared<platform::ScriptedPrompts>();
    previousPrompts = platform::setPrompts(prompts);
    clock = std::make_shared<platform::FakeClock>();
    previousClock = platform::setClock(clock);
    instrument = std::make_shared<acquisition::RecordingInstrument>();
    spectrometer = std::make_shared<acquisition::RecordingInstrument>();
    dlg = std::make_unique<CCelvaneDlg>();
    dlg->m_Instrument.setDevices(instrument, instrument);
    dlg->m_pageSpectrum.m_Spectrometer.setDevices(spectrometer, spectrometer);
    dlg->Create();
    dlg->show();
    dlg->moveTo(40, 30);
    QApplication::processEvents();
  }

  void TearDown() override {
    dlg.reset();
    platform::setPrompts(previousPrompts);
    platform::setClock(previousClock);
    resetSettings();
    platform::setSettingsFolder(previousSettingsFolder_);
    std::filesystem::remove_all(settingsFolder_);
  }

  // Presses a button of the main window as a user would.
  void click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg->item(id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
  }
  void command(int id) { ASSERT_TRUE(dlg->triggerMenuCommand(id)) << "no menu command " << id; }
  void selectTab(int tabId, int index) { dlg->tab(tabId)->selectByUser(index); }

  std::shared_ptr<platform::ScriptedPrompts> prompts;
  std::shared_ptr<platform::Prompts> previousPrompts;
  std::shared_ptr<platform::FakeClock> clock;
  std::shared_ptr<platform::Clock> previousClock;
  std::shared_ptr<acquisition::RecordingInstrument> instrument;
  std::shared_ptr<acquisition::RecordingInstrument> spectrometer;
  std::unique_ptr<CCelvaneDlg> dlg;

 private:
  std::filesystem::path settingsFolder_;
  std::string previousSettingsFolder_;
  static inline int fixtures_ = 0;
};
