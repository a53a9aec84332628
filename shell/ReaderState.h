#pragma once
// Everything the reader keeps from its start to its end, made by RunReader
// and passed down to the screens: nothing of it lives anywhere else.
#include <memory>
#include <string>

#include "palette/Fader.h"
#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "screens/Console.h"
#include "screens/PageFile.h"
#include "shell/ArticleMenu.h"
#include "shell/ExtractSection.h"

namespace kelmar {

struct ReaderState {
  ReaderState(Machine& machine, std::string magazine, std::string section_file)
      : console(machine), fader(machine), sections(std::move(magazine), std::move(section_file)) {}
  ReaderState(const ReaderState&) = delete;
  ReaderState& operator=(const ReaderState&) = delete;

  Console console;
  Fader fader;  // with the palette that the last save kept
  MenuState menu;
  SectionFiles sections;
  bool redraw = false;  // the menu's background is to be painted and faded in
  int song = 0;
  std::unique_ptr<MusicPlayer> player;
  PagerWatch pager_watch;  // empty unless someone watches the pager
};

}  // namespace kelmar
