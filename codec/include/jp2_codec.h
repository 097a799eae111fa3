/* public header, written next */
