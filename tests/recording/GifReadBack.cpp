/*
 * Decodes a GIF held in memory with giflib and paints its frames in order on one RGB canvas, which
 * starts black. Each frame keeps a copy of the canvas as it stands after it. Painting overwrites
 * the frame's whole rectangle, so disposal and transparency, which it does not carry out, count as
 * test failures.
 */
#include "tests/recording/GifReadBack.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kelmar::testing {

ReadGif Read(const std::string& bytes) {
  struct Source {
    const std::string& bytes;
    std::size_t at = 0;
  } source{bytes};
  const InputFunc read = [](GifFileType* gif, GifByteType* to, int length) {
    auto* from = static_cast<Source*>(gif->UserData);
    // Near the end fewer bytes are given than asked for, and the short count tells giflib that the
    // data has run out.
    const std::size_t n = std::min(static_cast<std::size_t>(length), from->bytes.size() - from->at);
    std::memcpy(to, from->bytes.data() + from->at, n);
    from->at += n;
    return static_cast<int>(n);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read, &error);
  if (!gif) throw std::runtime_error(GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK) {
    // Taken before the close, which frees gif.
    const std::string why = GifErrorString(gif->Error);
    DGifCloseFile(gif, nullptr);
    throw std::runtime_error(why);
  }
  ReadGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(out.width) * out.height * 3, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // Stops one short because the loop count must follow the NETSCAPE2.0 block in a block of its
    // own.
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
        out.loops = true;
      }
    }
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i;
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "frame " << i;
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR) << "frame " << i;
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
        // In a 720-wide picture a frame at left 18, top 29 starts at (29 * 720 + 18) * 3 = 62694.
        std::uint8_t* pixel = &canvas[(static_cast<std::size_t>(d.Top + y) * out.width + d.Left + x) * 3];
        pixel[0] = c.Red, pixel[1] = c.Green, pixel[2] = c.Blue;
      }
    }
    out.frames.push_back({control.DelayTime, d.Left, d.Top, d.Width, d.Height, d.ColorMap != nullptr, canvas});
  }
  DGifCloseFile(gif, nullptr);
  return out;
}

}  // namespace kelmar::testing
