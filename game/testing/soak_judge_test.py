"""The soak's growth verdict on made-up memory curves (one sample a second)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak_judge  # noqa: E402

MB = 1024


def curve(minutes, after_warmup, warmup_rise_mb=40, saw_mb=6, period_s=37):
    """A warm-up that climbs over four minutes, then a sawtooth around
    after_warmup(t) (KB above the settled level)."""
    samples = []
    for t in range(int(minutes * 60)):
        base = 100 * MB + min(t, 240) / 240 * warmup_rise_mb * MB
        saw = (t % period_s) / period_s * saw_mb * MB
        samples.append((float(t), int(base + saw + after_warmup(t)), t * 0.3))
    return samples


def leak(mb_per_hour):
    return lambda t: max(0, t - 300) / 3600 * mb_per_hour * MB


def step(at_s, mb):
    return lambda t: mb * MB if t >= at_s else 0


class SoakJudgeTest(unittest.TestCase):
    def test_verdicts(self):
        cases = [
            # name, minutes, curve above the settled level, judged, failed
            ("warm-up then a flat sawtooth", 60, lambda t: 0, True, False),
            ("a leak of 5 MB an hour", 60, leak(5), True, True),
            ("a slow drift under the limit", 60, leak(1.5), True, False),
            ("one step of 3 MB that levels off", 60, step(900, 3), True, False),
            ("a step late in the run", 60, step(3000, 3), True, True),
            ("too short to judge", 8, leak(50), False, False),
        ]
        for name, minutes, extra, judged, failed in cases:
            with self.subTest(name):
                result = soak_judge.judge(curve(minutes, extra))
                self.assertEqual(result["judged"], judged)
                self.assertEqual(result["failed"], failed, soak_judge.describe(result))

    def test_leak_is_measured_after_the_warm_up(self):
        result = soak_judge.judge(curve(60, leak(6)))
        windows = result["windows"]
        self.assertEqual(len(windows), 10)  # the last, partial one joins the tenth
        self.assertEqual(windows[0][0], soak_judge.WARMUP_S)
        # About 47 minutes between the middles of the first and the last
        # window, at 6 MB an hour.
        self.assertAlmostEqual(result["growth_kb"] / MB, 4.75, delta=0.6)
        self.assertAlmostEqual(result["slope_kb_per_hour"] / MB, 6.0, delta=0.6)
        self.assertIn("warm-up", soak_judge.describe(result))


if __name__ == "__main__":
    unittest.main()
