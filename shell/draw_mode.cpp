#include "shell/draw_mode.h"

#include <algorithm>
#include <memory>

#include "document/page_runs.h"
#include "document/undo_history.h"
#include "shell/editor.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {

constexpr const char* kDrawOnText = "Draw: on";
constexpr const char* kDrawOffText = "Draw: off";
constexpr int16_t kLeftButton = 1;

struct Span {
  int32_t begin, end;
};

// The bytes a stroke can reach: those of the band's columns, inside the sample.
Span ViewSpan(const Editor& ed) {
  const int32_t begin = std::clamp(ed.view.ViewBegin, int32_t(0), ed.sample.EditLen);
  const int64_t end = int64_t(ed.view.ViewBegin) + int64_t(kBandColumns) * std::max(ed.view.Zoom, int32_t(1));
  return {begin, int32_t(std::clamp(end, int64_t(begin), int64_t(ed.sample.EditLen)))};
}

// The bytes a stroke has drawn over, as they were before it, from the
// lowest offset it reached to the highest. The stroke becomes one undo step
// only when it ends, of just that span: the history wants its span before
// any byte moves, and a stroke's is not known until then.
class StrokeRecord {
 public:
  StrokeRecord(Editor& ed, Span view)
      : ed(ed),
        view(view),
        before(std::make_unique_for_overwrite<uint8_t[]>(size_t(view.end - view.begin))) {}
  // A stroke cut short by the end of the program leaves the sample as it
  // was, as an open step's abandonment would.
  ~StrokeRecord() {
    if (!done && touched.end > touched.begin)
      CopyIntoStore(ed.sample, touched.begin, touched.end - touched.begin, Kept(touched.begin));
  }
  StrokeRecord(const StrokeRecord&) = delete;
  StrokeRecord& operator=(const StrokeRecord&) = delete;

  // The stroke from (x0, y0) to (x1, y1), each byte it crosses inside the
  // view set to the line's level there.
  void Draw(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    const StrokeSegment segment = SegmentBetween(ed.view, x0, y0, x1, y1);
    const Span reached{std::max(segment.first, view.begin), std::min(segment.last + 1, view.end)};
    if (reached.end <= reached.begin) return;
    Keep(reached);
    ForEachPageRun(ed.sample, reached.begin, reached.end, [&](uint8_t* bytes, int32_t n, int32_t offset) {
      for (int32_t i = 0; i < n; ++i) bytes[i] = segment.LevelAt(offset + i);
    });
  }

  // The stroke as one undo step over the bytes it reached: the drawn bytes
  // trade places with the kept ones while the step is taken, and come back
  // unless the user chose not to go on without undo.
  void Finish() {
    done = true;
    if (touched.end <= touched.begin) return;
    SwapWithStore();
    SampleChange change(ed.undo);
    if (!change.Overwrite(touched.begin, touched.end - touched.begin)) return;
    SwapWithStore();
    change.Finish();
  }

 private:
  uint8_t* Kept(int32_t offset) { return &before[size_t(offset - view.begin)]; }
  // The store's bytes of `reached` not kept yet, kept.
  void Keep(Span reached) {
    if (touched.end <= touched.begin) touched = {reached.begin, reached.begin};
    if (reached.begin < touched.begin)
      CopyOutOfStore(ed.sample, reached.begin, touched.begin - reached.begin, Kept(reached.begin));
    if (reached.end > touched.end)
      CopyOutOfStore(ed.sample, touched.end, reached.end - touched.end, Kept(touched.end));
    touched = {std::min(touched.begin, reached.begin), std::max(touched.end, reached.end)};
  }
  void SwapWithStore() {
    ForEachPageRun(ed.sample, touched.begin, touched.end, [&](uint8_t* bytes, int32_t n, int32_t offset) {
      std::swap_ranges(bytes, bytes + n, Kept(offset));
    });
  }

  Editor& ed;
  const Span view;
  std::unique_ptr<uint8_t[]> before;  // indexed from the view's first byte
  Span touched{0, 0};
  bool done = false;
};

// The band redrawn without the fields, whose values a stroke leaves alone
// (and whose zoom would creep with each redraw of a wide view).
void ShowStroke(Editor& ed) {
  RedrawBand(ed.ui);
  UpdateAreaAndPointer(ed.ui);
}

}  // namespace

void ToggleDrawMode(Editor& ed) {
  ed.mouse.DrawMode = !ed.mouse.DrawMode;
  ShowMessage(ed.ui, ed.mouse.DrawMode ? kDrawOnText : kDrawOffText);
}

CommandCode DrawStroke(Editor& ed) {
  MouseState& m = ed.mouse;
  int16_t x = m.x, y = m.y;
  const Span view = ViewSpan(ed);
  if (view.end <= view.begin) return kMouseEvent;
  StrokeRecord stroke(ed, view);
  stroke.Draw(x, y, x, y);
  CommandCode code = kMouseEvent;
  while (m.buttons & kLeftButton) {
    ShowStroke(ed);
    code = WaitEvent(ed.ui);
    if (code != kMouseEvent || !(m.buttons & kLeftButton)) break;
    stroke.Draw(x, y, m.x, m.y);
    x = m.x, y = m.y;
  }
  stroke.Finish();
  RefreshScreen(ed.ui, kRefreshWaveform);
  return code;
}

}  // namespace wv
