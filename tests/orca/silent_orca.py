#!/usr/bin/python3
# Runs the installed Orca with speech on but a speech back end that plays nothing, so that no
# sound device or speech daemon is needed, and with its debug log written line by line, so
# that a check can read what Orca says while it runs.
# Usage: silent_orca.py ORCA-ARGUMENTS... (including --debug-file=FILE)
import builtins
import runpy
import sys
import types

import orca.speechserver as speechserver

debug_file = next((a.split("=", 1)[1] for a in sys.argv if a.startswith("--debug-file=")), None)
_open = builtins.open


def _line_buffered_open(file, mode="r", *args, **kwargs):
    if debug_file is not None and file == debug_file and "w" in mode:
        return _open(file, mode, 1)
    return _open(file, mode, *args, **kwargs)


builtins.open = _line_buffered_open


class SilentSpeechServer(speechserver.SpeechServer):
    """Takes every utterance and plays none; Orca logs each one before it gets here."""

    _instance = None

    @staticmethod
    def getFactoryName():
        return "Silent"

    @staticmethod
    def getSpeechServers():
        return [SilentSpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SilentSpeechServer._instance is None:
            SilentSpeechServer._instance = SilentSpeechServer()
        return SilentSpeechServer._instance

    @staticmethod
    def shutdownActiveServers():
        pass

    def getInfo(self):
        return ["Silent", "silent"]

    def getVoiceFamilies(self):
        return []

    def speakCharacter(self, character, acss=None):
        pass

    def speakKeyEvent(self, event, acss=None):
        pass

    def speak(self, text=None, acss=None, interrupt=True):
        pass

    def sayAll(self, utteranceIterator, progressCallback):
        for _ in utteranceIterator:
            pass


factory = types.ModuleType("orca.speechdispatcherfactory")
factory.SpeechServer = SilentSpeechServer
sys.modules["orca.speechdispatcherfactory"] = factory

sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
