// The names Ombrix's LV2 bundle gives itself: its plug-ins, its editor, its state and its own
// extension, under the maker's reverse domain as the CLAP id "com.felgard.ombrix" is. They are
// stable: sessions and presets find the plug-in by them.
#pragma once

namespace kit
{

// The project both plug-ins belong to: it names their maker.
inline constexpr char kLv2ProjectUri[] = "urn:com.felgard.ombrix";
inline constexpr char kLv2MonoUri[] = "urn:com.felgard.ombrix:mono";
inline constexpr char kLv2StereoUri[] = "urn:com.felgard.ombrix:stereo";
inline constexpr char kLv2UiUri[] = "urn:com.felgard.ombrix:ui";
// The same editor as a GTK 3 UI, for GTK 3 hosts that cannot embed an X11 UI themselves.
inline constexpr char kLv2Gtk3UiUri[] = "urn:com.felgard.ombrix:gtk3-ui";
// The state property: the plug-in's state chunk as an atom:Chunk.
inline constexpr char kLv2StateKeyUri[] = "urn:com.felgard.ombrix:state";
// The extension_data URI of Ombrix's own seed extension, which the bundle's entry offers.
inline constexpr char kLv2SeedUri[] = "urn:com.felgard.ombrix:seed";

// The analysis port's messages: an atom of this type carries one packet for an editor control.
inline constexpr char kLv2AnalysisPacketUri[] = "urn:com.felgard.ombrix:analysisPacket";
// The editor port's message: a UI that shows the analysis sends it at least every
// kLv2AnalysisWantedIntervalMs; the plug-in writes analysis messages while it hears one.
inline constexpr char kLv2AnalysisWantedUri[] = "urn:com.felgard.ombrix:analysisWanted";
inline constexpr int kLv2AnalysisWantedIntervalMs = 500;

// The shared object inside the bundle that holds both plug-ins and the editor.
inline constexpr char kLv2BinaryName[] = "Ombrix.so";
// The GTK 3 UI's own binary: only GTK 3 hosts load it, and it alone links GTK.
inline constexpr char kLv2Gtk3BinaryName[] = "OmbrixGtk3.so";

} // namespace kit
