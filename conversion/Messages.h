// The conversion's own texts. Written in UTF-8; the Windows build compiles them
// to code page 932 bytes.
#pragma once

inline constexpr char kCannotOpenFileText[] = "ファイル %s は開けません";
inline constexpr char kCannotCreateFileText[] = "ファイル %s を作成できません";
inline constexpr char kStreamWriteErrorText[] = "ストリームへの書き込みエラー";
inline constexpr char kConvertedText[] = "変換しました。";
inline constexpr char kCancelledText[] = "中止しました。";
