// A picture is never decoded whole to make an icon: each size is scaled from
// the frame inside the imaging component and only its middle square is
// copied out, so a long narrow picture costs no more than a square one.
#include "app/render/ico_make.h"

#include <wincodec.h>

#include <functional>

#include "app/render/file_source.h"
#include "app/render/icons.h"
#include "app/render/image_wic.h"
#include "app/win/text.h"
#include "core/ico.h"
#include "core/iconpick.h"

namespace icons {
namespace {

// A frame past the frame budget counts as one that cannot be read: the
// decoder would set aside memory for all of it.
std::optional<ico::FitSize> frame_size(IWICBitmapDecoder* decoder, UINT index) {
  win::ComPtr<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  // Only the frame's size is asked for here, so an oversized frame is turned away before its
  // pixels are decoded.
  if (FAILED(decoder->GetFrame(index, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
      !image_bytes(width, height, MAX_FRAME_PIXELS))
    return std::nullopt;
  return ico::FitSize{width, height};
}

std::optional<UINT> largest_frame(IWICBitmapDecoder* decoder) {
  UINT count = 0;
  if (FAILED(decoder->GetFrameCount(&count))) return std::nullopt;
  std::vector<std::optional<ico::FitSize>> sizes;
  sizes.reserve(count);
  // An unreadable frame still adds an empty entry, which keeps positions in sizes equal to frame
  // numbers; the index chosen below is passed to GetFrame as it is.
  for (UINT i = 0; i < count; ++i) sizes.push_back(frame_size(decoder, i));
  const auto chosen = ico::source_frame(sizes);
  if (!chosen) return std::nullopt;
  return static_cast<UINT>(*chosen);
}

// The picture scaled to `scaled` with its middle copied onto a clear
// side × side canvas, premultiplied: only the copied pixels are ever made.
std::optional<std::vector<std::uint8_t>> canvas_of(IWICImagingFactory* factory,
                                                   IWICBitmapSource* frame, ico::FitSize own,
                                                   ico::FitSize scaled, std::uint32_t side) {
  win::ComPtr<IWICBitmapSource> source(frame);
  // A picture already at the wanted size skips the scaler and keeps its exact pixels.
  if (scaled != own) {
    win::ComPtr<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(
            scaler->Initialize(frame, scaled.width, scaled.height, WICBitmapInterpolationModeFant)))
      return std::nullopt;
    source = scaler;
  }
  win::ComPtr<IWICFormatConverter> converter;
  // The converter is only set up here. Pixels are pulled through it, and through the scaler behind
  // it, when CopyPixels asks for a rectangle.
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  const ico::Placement at = ico::centre_on_canvas(scaled.width, scaled.height, side);
  // All zero is fully transparent, so whatever the picture does not cover stays clear.
  std::vector<std::uint8_t> canvas(std::size_t{side} * side * 4, 0);
  const UINT stride = side * 4;
  // The rectangle is in pixels of the scaled picture: at 512 × 256 on a side of 256, the middle
  // square starts at column 128.
  const WICRect from{static_cast<INT>(at.from_x), static_cast<INT>(at.from_y),
                     static_cast<INT>(at.columns), static_cast<INT>(at.rows)};
  // The first byte to write, 4 bytes a pixel: with side 16, to_x 0 and to_y 4 it is (4 × 16 + 0) ×
  // 4 = 256 bytes in.
  BYTE* to = canvas.data() + (std::size_t{at.to_y} * side + at.to_x) * 4;
  // The last row counts only its copied columns, not a full stride. With side 16, 8 columns, 16
  // rows and to_x 4, reach is 64 × 15 + 32 = 992; from byte 16 that ends at 1008 of 1024, where 16
  // full strides would run past the canvas. There must be at least one row.
  const UINT reach = stride * (at.rows - 1) + at.columns * 4;
  if (FAILED(converter->CopyPixels(&from, stride, reach, to))) return std::nullopt;
  return canvas;
}

std::optional<IcoFile> ico_of(std::span<const SquareIcon> icons) {
  std::vector<ico::SquareImage> images;
  images.reserve(icons.size());
  for (const SquareIcon& icon : icons) images.push_back({icon.pixels, icon.size});
  auto file = ico::write_ico(images);
  if (!file) return std::nullopt;
  return std::move(*file);
}

std::optional<IcoFile> exact_sizes_ico(
    const std::function<std::optional<SquareIcon>(std::uint32_t)>& icon_at) {
  std::vector<SquareIcon> kept;
  for (const std::uint32_t size : ico::EXACT_SIZES) {
    // A size that cannot be had is left out, so an icon offering only some of the sizes still
    // makes a file.
    if (auto icon = icon_at(size)) kept.push_back(std::move(*icon));
  }
  // With no size at all the result is empty, not an icon file without images.
  if (kept.empty()) return std::nullopt;
  return ico_of(kept);
}

// The image may come back in another size than was asked for, so its real width and height go to
// exact_square, which can refuse it.
std::optional<SquareIcon> exact(const std::optional<Image>& image, std::uint32_t size) {
  if (!image) return std::nullopt;
  auto straight = ico::exact_square(image->pixels, image->width, image->height, size);
  if (!straight) return std::nullopt;
  return SquareIcon{std::move(*straight), size};
}

}  // namespace

std::optional<PictureIco> image_bytes_to_ico(std::span<const std::uint8_t> bytes, bool cover) {
  const auto factory = wic::factory();
  const auto decoder = wic::decoder_from_bytes(factory.Get(), bytes);
  if (!decoder) return std::nullopt;
  const auto chosen = largest_frame(decoder.Get());
  win::ComPtr<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  // The frame is fetched again because largest_frame returns only its number and lets go of the
  // frames it looked at.
  if (!chosen || FAILED(decoder->GetFrame(*chosen, &frame)) ||
      FAILED(frame->GetSize(&width, &height)))
    return std::nullopt;
  const ico::FitSize own{width, height};
  std::vector<SquareIcon> icons;
  for (const std::uint32_t size : ico::picture_sizes(width, height, cover)) {
    const ico::FitSize scaled = ico::fit_size(width, height, size, cover);
    const auto canvas = canvas_of(factory.Get(), frame.Get(), own, scaled, size);
    // One failed size gives up the whole picture, unlike exact_sizes_ico, which skips it.
    if (!canvas) return std::nullopt;
    // canvas_of leaves colours multiplied by alpha for the scaling and copying; that is undone
    // before the icon is written.
    icons.push_back({ico::unpremultiply(*canvas), size});
  }
  auto file = ico_of(icons);
  if (!file) return std::nullopt;
  // The longer side of the chosen frame goes back with the file: a 300 × 200 picture reports 300.
  return PictureIco{std::move(*file), std::max(width, height)};
}

std::optional<IcoFile> picture_file_ico(const std::filesystem::path& path,
                                        std::uint64_t byte_limit) {
  FileSource file(path);
  // The limit is tested before the buffer is allocated, so a file over it costs no memory.
  if (!file.is_open() || file.size() > byte_limit) return std::nullopt;
  IcoFile bytes(static_cast<std::size_t>(file.size()));
  if (!file.read(0, bytes)) return std::nullopt;
  // The conversion runs for an icon file too, so one that does not decode is refused instead of
  // being returned as it is.
  auto made = image_bytes_to_ico(bytes, true);
  if (!made) return std::nullopt;
  // An icon file keeps every image it has; making it again proved only that
  // it decodes.
  if (iconpick::is_ico(win::to_utf8(path.wstring()))) return bytes;
  return std::move(made->file);
}

std::optional<SquareIcon> exact_file_icon(std::string_view file, std::int32_t index,
                                          std::uint32_t size) {
  // The size is passed twice: once to ask for the icon, once to hold the answer to it.
  return exact(extract_icon(file, index, size), size);
}

std::optional<SquareIcon> exact_item_icon(const model::Item& tile, std::uint32_t size) {
  return exact(item_icon(tile, size), size);
}

std::optional<IcoFile> path_icon_ico(std::string_view file, std::int32_t index) {
  // Each size is a separate extraction, so the images in the file are the icon's own and not one
  // image scaled to the rest.
  return exact_sizes_ico([&](std::uint32_t size) { return exact_file_icon(file, index, size); });
}

std::optional<IcoFile> item_icon_ico(const model::Item& tile) {
  return exact_sizes_ico([&](std::uint32_t size) { return exact_item_icon(tile, size); });
}

}  // namespace icons
