// The composed pictures: the two 640 x 480 backgrounds, the temari ball of the title and the
// icons, and a mock stage view for looking at the tiles together.
#pragma once

#include <string>

#include "canvas.h"
#include "generate.h"

namespace artgen {

// A temari ball seen from above its pole: `size` x `size`, transparent outside the ball, its
// edges smoothed by supersampling; below 40 pixels with fewer, bolder threads.
Canvas renderTemari(int size);
// The application icon at `size` x `size` pixels.
Canvas renderIcon(int size);
// The icon for launchers that cut it to their own shape (a circle, a rounded square): the ball
// inside the central 80 % circle every such shape keeps, on an opaque field of the
// ball's dark plum outline colour that fills the rest.
Canvas renderMaskableIcon(int size);
// The game's name as title lettering, from its source (letters in vermilion, the i's dot in
// gold): outlined in ink over a soft shadow, lacquer-shaded, the dot a temari ball, doubled
// like the backgrounds. Transparent around the letters.
Canvas renderLettering(const Canvas& lettering);
// Behind the title menu, the stage select and the result screens: 640 x 480, opaque.
Canvas composeTitle(const ArtSet& art);
// Behind the music room: 640 x 480, opaque, calm light paper.
Canvas composeMusicBack(const ArtSet& art);
// Draws a map given as text rows ('.' empty, '1'..'5' tile codes; 'P'/'p' player facing
// right/left, 'a' 'b' 'c' zako1..3, 'B' boss, 'f' fireball, each over an empty cell).
Canvas composePreview(const ArtSet& art, const std::string& mapText);

}  // namespace artgen
