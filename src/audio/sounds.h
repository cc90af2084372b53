#pragma once
// Astrowing's sound effects and music, all synthesised in code at start-up (the game ships no
// sound files). Every function returns 44.1 kHz, 16-bit, stereo interleaved PCM, ready to be
// handed to the mixer as a raw chunk. Results are identical on every call.
#include <vector>

#include "platform/audio/synth.h"

namespace aw::sounds {

// The player's gun: a short bright "pew", under 0.15 s.
platform::Pcm shot();
// An enemy or the player blowing up: a noisy boom over a low thump, about 0.6 s.
platform::Pcm explosion();
// The ship losing hit points: a metallic clank over a short thud, under 0.3 s.
platform::Pcm hit();
// The ship blowing up: a long roar over a deep boom and a second blast, about 1.6 s.
platform::Pcm shipDeath();
// An achievement reached: a rising arpeggio jingle, about 0.8 s.
platform::Pcm levelUp();
// The special laser's beam hum: 2 s that loop seamlessly. The sound starts from silence within a
// few milliseconds, so restarting it often does not click.
platform::Pcm laser();

// Background music: looping synthwave / chiptune tracks of 50-55 s each, starting and ending at
// silence so the loop point does not click.
int musicTrackCount();
// Track `index` in [0, musicTrackCount()), for generating one track at a time when needed.
platform::Pcm musicTrack(int index);
// The plan of the same track, made a slice at a time: its samples are read from it as they play
// (platform::LoopCursor), the same as musicTrack's, without the track ever being held whole.
platform::LoopRender musicTrackRender(int index);
// The length in seconds of track `index`, known without making it.
double musicTrackSeconds(int index);
// A short name for track `index` ("neon_drift", ...), e.g. for file names and debugging.
const char* musicTrackName(int index);
// All tracks, in order.
std::vector<platform::Pcm> musicTracks();

}  // namespace aw::sounds
