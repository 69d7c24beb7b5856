// The settings store's own texts. Written in UTF-8; the Windows build
// compiles them to code page 932 bytes.
#pragma once

// The value's name takes the place of %s.
inline constexpr char kBadDataTypeText[] = "'%s' のデータ型が不正です";
inline constexpr char kReadFailedText[] = "'%s' の取得に失敗しました";
inline constexpr char kWriteFailedText[] = "'%s' の設定に失敗しました";
// The key's or section's name takes the place of %s.
inline constexpr char kCreateKeyFailedText[] = "キー %s の作成に失敗しました";

// The panes' font face when none is stored.
inline constexpr char kDefaultFontName[] = "ＭＳ Ｐゴシック";
