"""The rock creatures' chatter: "config\\rockon_chatter.ini" in the program's
root folder.  One section per chatter key; every non-blank line that is not
a comment is one thing the speaker may say, "<BR>" splits it into two lines
of the balloon.  The balloon font has capitals, digits and a little
punctuation only, and a line fits the balloon at about 18 characters."""

CHATTER = {
    "HELLO": [
        "HELLO THERE!",
        "ROCK ON!",
        "WHAT A NICE<BR>CAULDRA!",
        "MIND IF I<BR>DROP IN?",
        "GOOD DAY, GLORPS!",
    ],
    "HELLO_GLUTTON": [
        "I'M HUNGRY!",
        "SNACK TIME!",
        "SOMETHING SMELLS<BR>TASTY!",
        "FEED ME!",
    ],
    "FAILED_TO_EAT": [
        "HEY! I WAS<BR>EATING THAT!",
        "AWW, MY SNACK!",
        "NOT FAIR!",
    ],
    "MINER_HELLO": [
        "DIG, DIG, DIG!",
        "MORE ROCKS<BR>TO SMASH!",
        "WHO ORDERED<BR>A MINER?",
    ],
    "FIRST_STACKED": [
        "I'M FIRST!",
        "GOOD VIEW<BR>FROM HERE!",
    ],
    "STACKED": [
        "OOF! MOVE OVER!",
        "WATCH YOUR FEET!",
        "COMFY!",
        "HEY, THAT'S<BR>MY HEAD!",
    ],
    "SECOND_LAST_STACKED": [
        "ONE MORE AND<BR>WE WIN!",
        "ALMOST THERE!",
    ],
    "ABOUT_TO_DIE": [
        "UH OH...",
        "NOT THE<BR>SCRUBBER!",
        "I'M TOO YOUNG<BR>TO CRUMBLE!",
    ],
    "RANDOM_CHITCHAT": [
        "NICE WEATHER.",
        "ROCKS RULE!",
        "ANY GLORP<BR>FOR ME?",
        "HMM...",
        "I'M BORED.",
    ],
}


def rockon_chatter(entry, rng):
    lines = ["; What the rock creatures say, one line per phrase."]
    for key, phrases in CHATTER.items():
        lines.append("")
        lines.append("[%s]" % key)
        lines += phrases
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


RECIPES = {"rockon_chatter": rockon_chatter}
