"""A player of a trace for notebooks: one self-contained piece of HTML.

It holds the tree's drawing, the trace's steps as data and a few lines of
script, and fetches nothing, so it works offline, in a notebook and in
the HTML that nbconvert exports, without a widget library. The nodes are
marked as the page marks them: the current one with a thick ring, the
written ones heavy.
"""

from __future__ import annotations

import html
import json
import uuid
from typing import TYPE_CHECKING, Any, Dict, List

if TYPE_CHECKING:
    from . import Tree

_STYLE = """
#{id} .tt-drawing svg {{ max-width: 100%; height: auto; }}
#{id} .node.written circle, #{id} .node.written rect {{ fill: #dfe9fb; stroke-width: 4;
  stroke-dasharray: 2 2; }}
#{id} .node.written text {{ font-weight: 700; }}
#{id} .node.current circle, #{id} .node.current rect {{ stroke: #b3261e; stroke-width: 6;
  stroke-dasharray: none; }}
#{id} .node.current text {{ font-weight: 700; text-decoration: underline; }}
#{id} .tt-line {{ font-family: ui-monospace, "DejaVu Sans Mono", monospace; white-space: pre-wrap; }}
#{id} button {{ min-width: 4.5em; min-height: 2.2em; margin-right: 0.3em; }}
"""

# Steps through the data below the drawing; each step marks the nodes that
# it and the steps before it wrote, and its current node.
_SCRIPT = """
(function () {
  var root = document.getElementById("{id}");
  var steps = JSON.parse(root.querySelector("script[type='application/json']").textContent);
  var nodes = root.querySelectorAll(".tt-drawing g.node");
  var at = 0, timer = null;
  function show() {
    for (var i = 0; i < nodes.length; ++i) nodes[i].classList.remove("current", "written");
    var written = [];
    for (var s = 0; s < at; ++s) written = written.concat(steps[s].wrote);
    written.forEach(function (n) { nodes[n].classList.add("written"); });
    if (at > 0 && steps[at - 1].current !== null) nodes[steps[at - 1].current].classList.add("current");
    root.querySelector(".tt-line").textContent =
      at === 0 ? "Press Next to take the first step." : "step " + at + " of " + steps.length + ": " + steps[at - 1].line;
    root.querySelector(".tt-so-far").textContent =
      written.map(function (n) { return nodes[n].textContent; }).join(" ");
    root.querySelector(".tt-back").disabled = at === 0;
    root.querySelector(".tt-next").disabled = at === steps.length;
  }
  function stop() { if (timer !== null) { clearInterval(timer); timer = null; } root.querySelector(".tt-play").textContent = "Play"; }
  root.querySelector(".tt-back").onclick = function () { stop(); if (at > 0) { --at; show(); } };
  root.querySelector(".tt-next").onclick = function () { stop(); if (at < steps.length) { ++at; show(); } };
  root.querySelector(".tt-play").onclick = function () {
    if (timer !== null) { stop(); return; }
    if (at === steps.length) at = 0;
    this.textContent = "Pause";
    timer = setInterval(function () { if (at < steps.length) { ++at; show(); } else stop(); }, 800);
  };
  show();
})();
"""


class Player:
    """A trace to step through in a notebook; shows itself as HTML."""

    def __init__(self, tree: "Tree", walk: str = "post"):
        steps = tree.trace(walk)
        if walk in ("build", "value"):
            raise ValueError(
                f"the player steps through a walk: post, pre, in or level, not {walk!r}")
        self.walk = walk
        self.steps = steps
        self._svg = tree.svg()

    def _repr_html_(self) -> str:
        pid = "tt-" + uuid.uuid4().hex
        data: List[Dict[str, Any]] = [{"current": s.index, "wrote": list(s.wrote_index), "line": s.line}
                            for s in self.steps]
        # "</" would end the script element early: JSON's escape keeps it whole.
        payload = json.dumps(data).replace("</", "<\\/")
        return (
            f'<div id="{pid}" class="tt-player">'
            f"<style>{_STYLE.format(id=pid)}</style>"
            f'<div class="tt-drawing" role="img" aria-label="the tree, its current node marked">'
            f"{self._svg}</div>"
            f'<div><button type="button" class="tt-back">Back</button>'
            f'<button type="button" class="tt-next">Next</button>'
            f'<button type="button" class="tt-play">Play</button></div>'
            f'<p class="tt-line" aria-live="polite"></p>'
            f'<p>Written so far: <span class="tt-so-far"></span></p>'
            f'<script type="application/json">{payload}</script>'
            f"<script>{_SCRIPT.replace('{id}', pid)}</script>"
            "</div>")

    def __repr__(self) -> str:
        return f"<Player of the {html.escape(self.walk)} walk, {len(self.steps)} steps>"
