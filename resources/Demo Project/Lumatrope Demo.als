Placeholder for the Lumatrope demo set (full edition). A release build ships the real Live set here.
