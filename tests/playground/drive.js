// Evaluated in the playground page once it shows its first example: types a broken configuration,
// then tries the tab key; the value is what the page showed.
(async (broken) => {
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const editor = document.getElementById("config");
  const status = document.getElementById("status");

  editor.value = broken;
  editor.dispatchEvent(new Event("input"));
  for (let tries = 0; tries < 100 && !status.classList.contains("error"); tries++) await pause(20);
  const message = {
    text: status.textContent,
    visible: status.offsetHeight > 0,
    markedLines: [...document.querySelectorAll("#gutter .error")].map((e) => Number(e.textContent)),
    bands: document.querySelectorAll("#marks .band").length,
    downloadDisabled: document.getElementById("download").disabled,
  };

  editor.value = "a:\nb";
  editor.focus();
  editor.setSelectionRange(3, 3);
  editor.dispatchEvent(new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true }));
  const tab = { value: editor.value, focused: document.activeElement === editor };
  return { message, tab };
})
