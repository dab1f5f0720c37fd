#pragma once
#include <QLatin1String>

// The program's colours, in one place so that a theme can replace them together.
namespace Palette {
inline constexpr QLatin1String Frame("#2b579a");      // window frames, title rows, the status caption
inline constexpr QLatin1String FrameHover("#3e6db5"); // a hovered or focused control on the frame
inline constexpr QLatin1String FrameDisabled("#9fb6d8");
inline constexpr QLatin1String OnFrameText("#ffffff");
inline constexpr QLatin1String Page("#f5f6f7"); // pages and panes
inline constexpr QLatin1String PageText("#1f2a36");
inline constexpr QLatin1String StatusBar("#e8ebef");
inline constexpr QLatin1String StatusText("#f7f8fa");
inline constexpr QLatin1String ProgressTrack("#33475f");
inline constexpr QLatin1String ProgressChunk("#2f6bbf"); // white percentage text reads on it
inline constexpr QLatin1String CloseHover("#d9302c");
inline constexpr QLatin1String Instruction("#1f4e8c"); // task dialog instruction
inline constexpr QLatin1String Rule("#d0d7e1");
inline constexpr QLatin1String ToastBack("#7d8794");
inline constexpr QLatin1String ToastBorder("#8aa4c4");
inline constexpr QLatin1String ToastText("#1f2d3d");
inline constexpr QLatin1String Paper("#ffffff"); // cards that stand out from a page: the toast, the change indicator
inline constexpr QLatin1String FramePressed("#1d3f73"); // a checked control on the frame
inline constexpr QLatin1String GroupDivider("#d3d8de"); // the line after each ribbon group
inline constexpr QLatin1String GroupCaption("#5d6876");
inline constexpr QLatin1String ButtonHover("#dce7f5");
inline constexpr QLatin1String ButtonHoverBorder("#b3c8e4");
inline constexpr QLatin1String ButtonPressed("#c3d6ef");
inline constexpr QLatin1String ButtonPressedBorder("#9db8dd");
inline constexpr QLatin1String DisabledText("#9aa3ad");
inline constexpr QLatin1String IndicatorFocus("#ffe7b3");
inline constexpr QLatin1String SwitchOff("#c4c9d0");
inline constexpr QLatin1String SwitchOffText("#333d4a");
inline constexpr QLatin1String FocusRing("#f0a030"); // the focus mark of an on/off switch
} // namespace Palette
