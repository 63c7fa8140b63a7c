"""The rock creatures' chatter: "config\\rockon_chatter.ini" in the program's
root folder.  One section per chatter key; every non-blank line that is not
a comment is one thing the speaker may say, "<BR>" splits it into two lines
of the balloon.  The balloon font has capitals, digits and a little
punctuation only, and a line fits the balloon at about 18 characters."""

CHATTER = {
    "HELLO": [
        "ME COME IN<BR>PEACE. MOSTLY.",
        "ROCKONS RULE!",
        "HELLO THERE!",
        "ROCK ON!",
        "WHAT A NICE<BR>CAULDRA!",
        "MIND IF I<BR>DROP IN?",
        "GOOD DAY, GLORPS!",
    ],
    "HELLO_GLUTTON": [
        "ME SMELL<BR>BLUEBERRY!",
        "GLORP! YUM!",
        "I'M HUNGRY!",
        "SNACK TIME!",
        "SOMETHING SMELLS<BR>TASTY!",
        "FEED ME!",
    ],
    "FAILED_TO_EAT": [
        "ME STILL<BR>HUNGRY...",
        "HEY! I WAS<BR>EATING THAT!",
        "AWW, MY SNACK!",
        "NOT FAIR!",
    ],
    "MINER_HELLO": [
        "WHERE ROCKONS<BR>HIDE TODAY?",
        "DIG, DIG, DIG!",
        "MORE ROCKS<BR>TO SMASH!",
        "WHO ORDERED<BR>A MINER?",
    ],
    "FIRST_STACKED": [
        "ME START<BR>THE PILE!",
        "I'M FIRST!",
        "GOOD VIEW<BR>FROM HERE!",
    ],
    "STACKED": [
        "PILE GETTING<BR>TALL!",
        "HAR HAR HAR!",
        "OOF! MOVE OVER!",
        "WATCH YOUR FEET!",
        "COMFY!",
        "HEY, THAT'S<BR>MY HEAD!",
    ],
    "SECOND_LAST_STACKED": [
        "ONE MORE ROCK<BR>AND CAULDRA GO!",
        "ONE MORE AND<BR>WE WIN!",
        "ALMOST THERE!",
    ],
    "ABOUT_TO_DIE": [
        "ME NOT LIKE<BR>THAT BIG GLORP",
        "SCRUBBER COMING!",
        "ME NO HAVE<BR>HELMET!",
        "UH OH...",
        "NOT THE<BR>SCRUBBER!",
        "I'M TOO YOUNG<BR>TO CRUMBLE!",
    ],
    "RANDOM_CHITCHAT": [
        "ME THINK<BR>ME HUNGRY.",
        "THIS DEEP<BR>GLORP TERRITORY",
        "WHO PUSH ME?",
        "NICE CAULDRA.<BR>ME BREAK IT.",
        "HAR HAR HAR!",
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
