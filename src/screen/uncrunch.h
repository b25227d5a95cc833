// The decoder of crunched screen images: a byte stream of colour, row, run
// and character codes painted into a buffer of character-and-attribute cells.
#ifndef LINDRA_SCREEN_UNCRUNCH_H_
#define LINDRA_SCREEN_UNCRUNCH_H_

#include <stdint.h>

// Paints length bytes of codes from source into destination, which holds
// destination_size bytes.  Rows are 160 bytes apart whatever the screen's
// width.  Never reads past length bytes of source and never writes outside
// destination; a run that would leave it is cut there.
void UnCrunch(const uint8_t* source, uint8_t* destination, uint16_t length,
              uint16_t destination_size);

// The same into the cell memory of page 0 at a video segment, from offset 0.
void UnCrunchToScreen(const uint8_t* source, uint16_t segment, uint16_t length);

#endif  // LINDRA_SCREEN_UNCRUNCH_H_
