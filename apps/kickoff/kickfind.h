/* The launcher stub's search for its application, shared by the stub (kickoff.c) and the tests
 * and fuzz target that check it: the offset of the first whole run-only header ("MGDR",
 * version 414, the run-only mark "RUNO") at a multiple of 512 in the bytes read from file
 * offset KICK_SEARCH_FROM on, 0 when there is none. Only whole headers at those places count,
 * so icon or code bytes that happen to spell the magic are never taken for the application. */
#ifndef KICKOFF_KICKFIND_H
#define KICKOFF_KICKFIND_H

#include <stddef.h>
#include <string.h>

#define KICK_SEARCH_FROM 5120   /* first byte searched */
#define KICK_SEARCH_BYTES 10240 /* bytes searched */
#define KICK_STEP 512           /* the application starts at a multiple of this */

static inline long KickFindInBlock(const unsigned char* block, size_t got) {
  for (size_t at = 0; at + 16 <= got && at < KICK_SEARCH_BYTES; at += KICK_STEP) {
    const unsigned char* h = block + at;
    if (memcmp(h, "MGDR", 4) == 0 && (h[4] | h[5] << 8) == 414 && memcmp(h + 10, "RUNO", 4) == 0)
      return KICK_SEARCH_FROM + (long)at;
  }
  return 0;
}

#endif
