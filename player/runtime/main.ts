// player runtime entry
